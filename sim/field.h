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
void freeFields();

// The wave step over rows [firstRow, endRow) of the interior, rows 1 to 382
// for a whole step: the plain loop, which the faster kernels of
// render/frame_kernels.h are tested against.
void propagateRows(int32_t* current, const int32_t* previous, int firstRow, int endRow);
