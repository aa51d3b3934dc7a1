#include "sim/rain.h"

#include <gtest/gtest.h>

#include "sim/movers.h"
#include "sim/random.h"

namespace {

class RainTest : public testing::Test {
 protected:
  void SetUp() override { setMovers(1, 1); }

  void setMovers(int32_t state1, int32_t state2) {
    movers[0].state = state1;
    movers[1].state = state2;
  }
  void reseed(uint32_t seed) { seedRandom(random, seed); }
  // The drops that one call names.
  FrameDrops dropsOfOneCall() {
    FrameDrops drops = {};
    updateRain(rainState, movers, random, drops);
    return drops;
  }
  // How many numbers one call drew: the generator is compared with a copy
  // stepped on by hand.
  int drawsOfOneCall(uint32_t seed) {
    seedRandom(random, seed);
    dropsOfOneCall();
    int32_t after = nextRandom(random);
    for (int draws = 0; draws < 8; ++draws) {
      Random byHand;
      seedRandom(byHand, seed);
      for (int i = 0; i < draws; ++i) nextRandom(byHand);
      if (nextRandom(byHand) == after) return draws;
    }
    return -1;
  }

  RainState rainState = {0, 0};
  Mover movers[2] = {};
  Random random;
};

}  // namespace

TEST_F(RainTest, FirstSpellIsDryFor999CallsThenANewModeIsDrawn) {
  reseed(99);
  for (int call = 1; call <= 999; ++call) ASSERT_EQ(dropsOfOneCall().count, 0) << "call " << call;
  EXPECT_EQ(rainState.counter, 999);
  reseed(99);  // its first draw, 361, gives mode 361 % 6 = 1
  dropsOfOneCall();
  EXPECT_EQ(rainState.counter, 0);
  EXPECT_EQ(rainState.mode, 1);
}

TEST_F(RainTest, SpellEndDrawsEveryModeWithOneDrawAndNoDryTurnBesideIt) {
  // Each seed's first draw gives one mode (draw % 6). The movers rest, but a
  // dry mode drawn here stays: the counter is back at 0, far from 300.
  struct Case {
    uint32_t seed;
    int32_t mode;
  } cases[] = {{3, 0}, {7, 1}, {0, 2}, {2, 3}, {6, 4}, {1, 5}};
  for (const Case& c : cases) {
    rainState = {999, 0};
    setMovers(0, 0);
    reseed(c.seed);
    dropsOfOneCall();
    EXPECT_EQ(rainState.mode, c.mode) << "seed " << c.seed;
    EXPECT_EQ(rainState.counter, 0) << "seed " << c.seed;
  }
  for (uint32_t seed : {3u, 1u}) {
    rainState = {999, 0};
    setMovers(0, 0);
    EXPECT_EQ(drawsOfOneCall(seed), 1) << "seed " << seed;
  }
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
      int draws = drawsOfOneCall(seed);
      ASSERT_TRUE(draws == c.minDraws || draws == c.maxDraws) << "mode " << c.mode << " drew " << draws;
      // Three draws exactly when a drop fell.
      rainState = {10, c.mode};
      reseed(seed);
      ASSERT_EQ(dropsOfOneCall().count, draws == 3 || c.mode == 4 ? 1 : 0) << "mode " << c.mode;
    }
  }
}

TEST_F(RainTest, ADropFallsByTheModesChanceAtTheDrawnRowThenColumn) {
  // Within a spell, with the movers active. The seed's first draw r decides
  // the chance (r % 50, % 100 or % 200 at most 4); the next two give the
  // row, 1 + draw % 383, and then the column, 1 + draw % 511. A downpour
  // draws no chance and takes the first two for row and column.
  struct Case {
    int32_t mode;
    uint32_t seed;
    bool falls;
    int32_t x, y;
  } cases[] = {
      {1, 5, true, 503, 352},    // r = 54: 54 % 50 = 4
      {1, 19, true, 210, 12},    // r = 100: 100 % 50 = 0
      {1, 51, false, 0, 0},      // r = 205: 205 % 50 = 5
      {2, 112, true, 183, 105},  // r = 404: 404 % 100 = 4
      {2, 5, false, 0, 0},       // r = 54: 54 % 100 = 54, though 54 % 50 = 4
      {2, 51, false, 0, 0},      // r = 205: 205 % 100 = 5
      {3, 112, true, 183, 105},  // r = 404: 404 % 200 = 4
      {3, 204, false, 0, 0},     // r = 704: 704 % 200 = 104, though 704 % 100 = 4
      {3, 51, false, 0, 0},      // r = 205: 205 % 200 = 5
      {4, 155, true, 511, 162},  // the column on the border
      {4, 340, true, 402, 383},  // the row on the border
      {0, 5, false, 0, 0},       //
      {5, 112, false, 0, 0},     //
  };
  for (const Case& c : cases) {
    rainState = {10, c.mode};
    reseed(c.seed);
    FrameDrops drops = dropsOfOneCall();
    ASSERT_EQ(drops.count, c.falls ? 1 : 0) << "mode " << c.mode << " seed " << c.seed;
    if (!c.falls) continue;
    const Drop& drop = drops.drop[0];
    EXPECT_EQ(drop.x, c.x) << "mode " << c.mode << " seed " << c.seed;
    EXPECT_EQ(drop.y, c.y) << "mode " << c.mode << " seed " << c.seed;
    EXPECT_EQ(drop.radius, 10);
    EXPECT_EQ(drop.depth, 6500);
  }
}

TEST_F(RainTest, DownpourLasts400CallsAndDropsEveryCall) {
  rainState = {0, 4};
  reseed(7);
  for (int call = 1; call <= 399; ++call) {
    ASSERT_EQ(dropsOfOneCall().count, 1) << "call " << call;
    ASSERT_EQ(rainState.mode, 4);
  }
  dropsOfOneCall();
  EXPECT_EQ(rainState.counter, 0);
}

TEST_F(RainTest, DrySpellTurnsToRainOnlyWhenBothMoversRest) {
  // Seed 31's first draw, 139, turns a dry spell into mode 139 % 3 + 1 = 2.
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
    reseed(31);
    dropsOfOneCall();
    if (c.turns) {
      EXPECT_EQ(rainState.mode, 2) << "mode " << c.mode << " counter " << c.counter;
      EXPECT_EQ(rainState.counter, 0);
    } else {
      EXPECT_EQ(rainState.mode, c.mode);
      EXPECT_EQ(rainState.counter, c.counter + 1);
    }
  }
}
