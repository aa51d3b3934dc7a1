// The two height fields of the surface and the damped eight-neighbour wave step.
#pragma once

#include "sim/grid.h"

struct FieldPair {
  HeightField* current;   // written by this frame's wave step, drops and shading read it
  HeightField* previous;  // the surface one frame older
};

extern FieldPair fields;

// Both fields, all zero. Returns false when the memory cannot be had.
bool allocateFields();
void swapFields();
void propagate();
void freeFields();

// The wave step over rows [firstRow, endRow) of the interior; propagate() is
// this over rows 1 to 382. Kept apart so that faster kernels can be checked
// against it.
void propagateRows(int32_t* current, const int32_t* previous, int firstRow, int endRow);

// What propagate() runs: propagateRows or a faster kernel with the same
// results (render/frame_kernels.h chooses).
extern void (*propagateRowsKernel)(int32_t* current, const int32_t* previous, int firstRow, int endRow);
