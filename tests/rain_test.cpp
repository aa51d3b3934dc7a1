#include "sim/rain.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/field.h"
#include "sim/movers.h"
#include "sim/random.h"

namespace {

class RainTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(allocateFields());
    rainState = {0, 0};
    setMovers(1, 1);
  }
  void TearDown() override { freeFields(); }

  static void setMovers(int32_t state1, int32_t state2) {
    mover1.state = state1;
    mover2.state = state2;
  }
  static bool fieldTouched() {
    return std::any_of(fields.current->cell, fields.current->cell + kCellCount, [](int32_t h) { return h != 0; });
  }
  // How many numbers one call drew: the generator is compared with a copy
  // stepped on by hand.
  static int drawsOfOneCall(uint32_t seed) {
    seedRandom(seed);
    updateRain();
    int32_t after = nextRandom();
    for (int draws = 0; draws < 8; ++draws) {
      seedRandom(seed);
      for (int i = 0; i < draws; ++i) nextRandom();
      if (nextRandom() == after) return draws;
    }
    return -1;
  }
};

}  // namespace

TEST_F(RainTest, FirstSpellIsDryFor999CallsThenANewModeIsDrawn) {
  seedRandom(99);
  for (int call = 1; call <= 999; ++call) updateRain();
  EXPECT_FALSE(fieldTouched());
  EXPECT_EQ(rainState.counter, 999);
  seedRandom(99);
  updateRain();
  EXPECT_EQ(rainState.counter, 0);
  seedRandom(99);
  EXPECT_EQ(rainState.mode, nextRandom() % 6);
}

TEST_F(RainTest, DrawsPerCallByMode) {
  // Counter well inside a spell, movers active: only the chance and the drop draw.
  struct Case {
    int32_t mode;
    int minDraws, maxDraws;
  } cases[] = {{0, 0, 0}, {5, 0, 0}, {4, 2, 2}, {1, 1, 3}, {2, 1, 3}, {3, 1, 3}};
  for (const Case& c : cases) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
      rainState = {10, c.mode};
      std::fill_n(fields.current->cell, kCellCount, 0);
      int draws = drawsOfOneCall(seed);
      ASSERT_TRUE(draws == c.minDraws || draws == c.maxDraws) << "mode " << c.mode << " drew " << draws;
      // Three draws exactly when a drop fell.
      ASSERT_EQ(fieldTouched(), draws == 3 || c.mode == 4) << "mode " << c.mode;
    }
  }
}

TEST_F(RainTest, ChanceOfADropFollowsTheDrawnRemainder) {
  struct Case {
    int32_t mode, divisor;
  } cases[] = {{1, 50}, {2, 100}, {3, 200}};
  for (const Case& c : cases) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
      rainState = {10, c.mode};
      std::fill_n(fields.current->cell, kCellCount, 0);
      seedRandom(seed);
      updateRain();
      seedRandom(seed);
      ASSERT_EQ(fieldTouched(), nextRandom() % c.divisor <= 4) << "mode " << c.mode << " seed " << seed;
    }
  }
}

TEST_F(RainTest, RaindropFallsAtTheDrawnRowThenColumn) {
  rainState = {10, 4};
  seedRandom(4242);
  updateRain();
  seedRandom(4242);
  int32_t y = nextRandom() % 383 + 1;
  int32_t x = nextRandom() % 511 + 1;
  ASSERT_GE(x, 11);  // so that the centre's row is fully inside
  EXPECT_EQ(fields.current->cell[y * kWidth + x], -6500);
  EXPECT_EQ(fields.current->cell[y * kWidth + x - 1], -6467);
}

TEST_F(RainTest, DownpourLasts400CallsAndDropsEveryCall) {
  rainState = {0, 4};
  seedRandom(7);
  for (int call = 1; call <= 399; ++call) {
    std::fill_n(fields.current->cell, kCellCount, 0);
    updateRain();
    ASSERT_TRUE(fieldTouched()) << "call " << call;
    ASSERT_EQ(rainState.mode, 4);
  }
  updateRain();
  EXPECT_EQ(rainState.counter, 0);
}

TEST_F(RainTest, DrySpellTurnsToRainOnlyWhenBothMoversRest) {
  struct Case {
    int32_t mode, counter, state1, state2;
    bool turns;
  } cases[] = {
      {0, 299, 0, 0, true},  {5, 299, 2, 3, true}, {0, 298, 0, 0, false}, {0, 299, 1, 0, false},
      {0, 299, 0, 1, false}, {5, 900, 0, 2, true}, {1, 299, 0, 0, false}, {4, 299, 0, 0, false},
  };
  for (const Case& c : cases) {
    rainState = {c.counter, c.mode};
    setMovers(c.state1, c.state2);
    seedRandom(31);
    updateRain();
    if (c.turns) {
      seedRandom(31);
      EXPECT_EQ(rainState.mode, nextRandom() % 3 + 1) << "mode " << c.mode << " counter " << c.counter;
      EXPECT_EQ(rainState.counter, 0);
    } else {
      EXPECT_EQ(rainState.mode, c.mode);
      EXPECT_EQ(rainState.counter, c.counter + 1);
    }
  }
}

TEST_F(RainTest, SpellEndAndDryTurnNeverFireInOneCall) {
  // A dry spell that ends at 1000 with idle movers draws a new mode only once,
  // since the counter is back at 0.
  for (uint32_t seed = 0; seed < 100; ++seed) {
    rainState = {999, 0};
    setMovers(0, 0);
    seedRandom(seed);
    updateRain();
    seedRandom(seed);
    ASSERT_EQ(rainState.mode, nextRandom() % 6);
    ASSERT_EQ(rainState.counter, 0);
  }
}
