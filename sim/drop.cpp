#include "sim/drop.h"

#include <cmath>

#include "sim/field.h"
#include "sim/random.h"

void stampDrop(int32_t x, int32_t y, int32_t radius, int32_t depth) {
  int32_t* current = fields.current->cell;
  // Offsets stop at radius - 1; the two rim points left out have height 0.
  for (int32_t dx = -radius; dx < radius; ++dx) {
    for (int32_t dy = -radius; dy < radius; ++dy) {
      int32_t column = x + dx;
      int32_t row = y + dy;
      if (column < 1 || column > kWidth - 2 || row < 1 || row > kHeight - 2) continue;
      int32_t q = radius * radius - dx * dx - dy * dy;
      if (q < 0) continue;
      double height = std::sqrt(static_cast<double>(q)) / radius * depth;
      current[row * kWidth + column] -= roundToInt(height);
    }
  }
}
