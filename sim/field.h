// The two height fields of the surface and the damped eight-neighbour wave step.
#pragma once

#include <memory>

#include "sim/grid.h"

struct FieldPair {
  std::unique_ptr<HeightField> current;   // written by this frame's wave step, drops and shading read it
  std::unique_ptr<HeightField> previous;  // the surface one frame older
};

// Both fields, all zero. Returns false when the memory cannot be had.
bool allocateFields(FieldPair& fields);
void swapFields(FieldPair& fields);
void freeFields(FieldPair& fields);

// The wave step's shifts, used alike by the plain loop and every kernel:
// the eight neighbours' sum over 4 (twice their mean) less the height two
// steps back, then 1/64 of that lost to damping.
constexpr int kNeighbourSumShift = 2;
constexpr int kDampingShift = 6;

// The wave step over rows [firstRow, endRow) of the interior, rows 1 to 382
// for a whole step: the plain loop, which the faster kernels of
// frame/frame_kernels.h are tested against.
void propagateRows(int32_t* current, const int32_t* previous, int firstRow, int endRow);
