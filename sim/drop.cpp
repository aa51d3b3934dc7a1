#include "sim/drop.h"

#include <cmath>

#include "sim/random.h"

void addDrop(FrameDrops& drops, const Drop& drop) {
  // Rain and the two movers name three drops at most; there is no fourth.
  if (drops.count < kMaxDropsPerFrame) drops.drop[drops.count++] = drop;
}

bool dropReachesRow(const Drop& drop, int32_t row) {
  // Offsets stop at radius - 1; the two rim points left out have height 0.
  int64_t dy = int64_t{row} - drop.y;
  return row >= 1 && row <= kHeight - 2 && dy >= -drop.radius && dy < drop.radius;
}

void pressDropRow(int32_t* field, const Drop& drop, int32_t row) {
  if (!dropReachesRow(drop, row)) return;
  int32_t dy = row - drop.y;
  int32_t* cells = field + row * kWidth;
  for (int32_t dx = -drop.radius; dx < drop.radius; ++dx) {
    int32_t column = drop.x + dx;
    if (column < 1 || column > kWidth - 2) continue;
    int32_t q = drop.radius * drop.radius - dx * dx - dy * dy;
    if (q < 0) continue;
    double height = std::sqrt(static_cast<double>(q)) / drop.radius * drop.depth;
    cells[column] -= roundToInt(height);
  }
}

void stampDrop(HeightField& field, int32_t x, int32_t y, int32_t radius, int32_t depth) {
  Drop drop = {x, y, radius, depth};
  for (int32_t dy = -radius; dy < radius; ++dy) pressDropRow(field.cell, drop, y + dy);
}
