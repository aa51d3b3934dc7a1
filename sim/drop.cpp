#include "sim/drop.h"

#include <algorithm>
#include <cmath>

#include "sim/field.h"
#include "sim/random.h"

namespace {

bool dropsHeld = false;
// The held heights, 0 outside the columns [heldFirst, heldEnd) of each row.
// Static and untouched outside the few rows that drops reach.
HeightField heldHeights;
int32_t heldFirst[kHeight];
int32_t heldEnd[kHeight];

// Widens the held columns of the rows under a drop's square; returns where its heights go.
int32_t* holdSquare(int32_t x, int32_t y, int32_t radius) {
  int32_t firstColumn = static_cast<int32_t>(std::max<int64_t>(int64_t{x} - radius, 1));
  int32_t endColumn = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + radius, kWidth - 1));
  int32_t firstRow = static_cast<int32_t>(std::max<int64_t>(int64_t{y} - radius, 1));
  int32_t endRow = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + radius, kHeight - 1));
  if (firstColumn >= endColumn) return heldHeights.cell;
  for (int32_t row = firstRow; row < endRow; ++row) {
    bool empty = heldFirst[row] >= heldEnd[row];
    heldFirst[row] = empty ? firstColumn : std::min(heldFirst[row], firstColumn);
    heldEnd[row] = empty ? endColumn : std::max(heldEnd[row], endColumn);
  }
  return heldHeights.cell;
}

}  // namespace

void stampDrop(int32_t x, int32_t y, int32_t radius, int32_t depth) {
  int32_t* current = dropsHeld ? holdSquare(x, y, radius) : fields.current->cell;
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

void setDropsHeld(bool held) { dropsHeld = held; }

bool holdsDrops(int32_t row) { return heldFirst[row] < heldEnd[row]; }

void pressHeldDrops(int32_t* field, int32_t row) {
  int32_t* held = heldHeights.cell + row * kWidth;
  for (int32_t column = heldFirst[row]; column < heldEnd[row]; ++column) {
    field[row * kWidth + column] += held[column];
    held[column] = 0;
  }
  heldFirst[row] = 0;
  heldEnd[row] = 0;
}
