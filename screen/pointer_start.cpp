#include "screen/pointer_start.h"

#include <cstdlib>

void pointerPlaced(PointerStart& start, int32_t fromX, int32_t fromY, int32_t targetX, int32_t targetY) {
  start = {true, false, fromX, fromY, targetX, targetY};
}

bool moveIsTheUsers(PointerStart& start, int32_t x, int32_t y) {
  if (!start.placed) return false;
  bool whereItWas = x == start.fromX && y == start.fromY;
  bool placedElsewhere = start.fromX != start.targetX || start.fromY != start.targetY;
  if (start.settled) return !(whereItWas && placedElsewhere);
  bool reached = x == start.targetX && y == start.targetY;
  bool away = std::llabs(int64_t{x} - start.fromX) > kRealMove || std::llabs(int64_t{y} - start.fromY) > kRealMove;
  start.settled = reached || away;
  return start.settled;
}
