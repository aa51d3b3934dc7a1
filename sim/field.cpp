#include "sim/field.h"

#include <new>
#include <utility>

bool allocateFields(FieldPair& fields) {
  fields.current.reset(new (std::nothrow) HeightField{});
  fields.previous.reset(new (std::nothrow) HeightField{});
  return fields.current != nullptr && fields.previous != nullptr;
}

void swapFields(FieldPair& fields) { std::swap(fields.current, fields.previous); }

void propagateRows(int32_t* current, const int32_t* previous, int firstRow, int endRow) {
  for (int y = firstRow; y < endRow; ++y) {
    const int32_t* above = previous + (y - 1) * kWidth;
    const int32_t* row = previous + y * kWidth;
    const int32_t* below = previous + (y + 1) * kWidth;
    int32_t* out = current + y * kWidth;
    for (int x = 1; x < kWidth - 1; ++x) {
      int32_t sum = above[x - 1] + above[x] + above[x + 1] +  //
                    row[x - 1] + row[x + 1] +                 //
                    below[x - 1] + below[x] + below[x + 1];
      int32_t v = (sum >> kNeighbourSumShift) - out[x];
      out[x] = v - (v >> kDampingShift);
    }
  }
}

void freeFields(FieldPair& fields) {
  fields.current.reset();
  fields.previous.reset();
}
