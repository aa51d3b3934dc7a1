// Which mouse moves are the user's while the saver starts: those queued
// before the saver put the pointer on the frame's centre, and those of its
// own placement, are not.
#include "screen/pointer_start.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Move {
  int32_t x, y;
  bool users;
};

struct StartCase {
  std::string name;
  bool placed;
  std::vector<Move> moves;
};

void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }

class PointerStartTest : public testing::TestWithParam<StartCase> {};

// The pointer was at (10, 10); the saver puts it on (640, 384).
TEST_P(PointerStartTest, MovesCountOnceThePointerHasArrivedOrGoneFar) {
  PointerStart start{};
  if (GetParam().placed) pointerPlaced(start, 10, 10, 640, 384);
  int index = 0;
  for (const Move& move : GetParam().moves) {
    SCOPED_TRACE("move " + std::to_string(index++) + " to " + std::to_string(move.x) + "," + std::to_string(move.y));
    EXPECT_EQ(moveIsTheUsers(start, move.x, move.y), move.users);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PointerStartTest,
    testing::Values(
        StartCase{"before the saver has put the pointer, none", false, {{10, 10, false}, {900, 700, false}}},
        StartCase{"where the pointer was, queued before it was put: not the user's",
                  true,
                  {{10, 10, false}, {10, 10, false}}},
        StartCase{"the saver's own placement settles the start; every move after it counts",
                  true,
                  {{10, 10, false}, {640, 384, true}, {11, 10, true}, {641, 384, true}, {9, 700, true}}},
        StartCase{"a press made before the placement and delivered after it: its move to where the pointer was "
                  "never counts",
                  true,
                  {{640, 384, true}, {10, 10, false}, {900, 10, true}, {10, 10, false}}},
        StartCase{"a move a real distance from where the pointer was counts at once, and after it every one",
                  true,
                  {{10 + kRealMove + 1, 10, true}, {11, 10, true}}},
        StartCase{"upwards and to the left too", true, {{10, 10 - kRealMove - 1, true}}},
        StartCase{"within the real distance on both axes: a pointer kept inside a smaller screen",
                  true,
                  {{10 + kRealMove, 10 - kRealMove, false}, {10 - kRealMove, 10 + kRealMove, false}}},
        StartCase{"near the target but not on it, from far away: a real move", true, {{639, 384, true}}}));

TEST(PointerStart, PointerAlreadyOnTheTargetHoldsNothingBack) {
  // As where Windows has put the pointer on the screen's centre already.
  PointerStart start{};
  pointerPlaced(start, 256, 192, 256, 192);
  EXPECT_TRUE(moveIsTheUsers(start, 256, 192));
  EXPECT_TRUE(moveIsTheUsers(start, 256, 192));
  EXPECT_TRUE(moveIsTheUsers(start, 259, 192));
}

TEST(PointerStart, PlacingAgainStartsAfresh) {
  PointerStart start{};
  pointerPlaced(start, 10, 10, 640, 384);
  EXPECT_TRUE(moveIsTheUsers(start, 640, 384));
  // A second placement, from where the first left the pointer.
  pointerPlaced(start, 640, 384, 320, 240);
  EXPECT_FALSE(moveIsTheUsers(start, 640, 384));
  EXPECT_TRUE(moveIsTheUsers(start, 320, 240));
}

TEST(PointerStart, FarCoordinatesDoNotOverflow) {
  PointerStart start{};
  pointerPlaced(start, INT32_MIN, INT32_MIN, 0, 0);
  EXPECT_TRUE(moveIsTheUsers(start, INT32_MAX, INT32_MAX));
}

}  // namespace
