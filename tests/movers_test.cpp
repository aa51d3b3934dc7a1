#include "sim/movers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sim/field.h"
#include "sim/random.h"

namespace {

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

// Movers as a run starts them, on a flat field; both timers set long enough
// that no state changes during a test unless it asks for one.
class MoversTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(allocateFields());
    mover1 = {};
    mover2 = {};
    seedRandom(1234);
    setUpMovers();
  }
  void TearDown() override { freeFields(); }

  // Centres of the mover drops of one update: the cells that went to -1000.
  std::vector<Point> dropCentresOfOneUpdate() {
    std::fill_n(fields.current->cell, kCellCount, 0);
    updateMovers();
    std::vector<Point> centres;
    for (int i = 0; i < kCellCount; ++i)
      if (fields.current->cell[i] == -1000) centres.push_back({i % kWidth, i / kWidth});
    return centres;
  }
};

}  // namespace

TEST(TrigTables, KnownValues) {
  buildTrigTables();
  const TrigTables& t = trigTables;
  EXPECT_EQ(t.sinTable[0], 0.0f);
  EXPECT_EQ(t.cosTable[0], 1.0f);
  EXPECT_EQ(t.sinTable[19], 0.70710677f);
  EXPECT_EQ(t.cosTable[19], 0.70710677f);
  EXPECT_EQ(t.sinTable[38], 1.0f);
  EXPECT_EQ(t.cosTable[76], -1.0f);
  EXPECT_EQ(t.sinTable[114], -1.0f);
}

TEST(TrigTables, EveryEntryIsFarFromAFloatRoundingBoundary) {
  // The tables come from the C library's sin and cos. If every double result
  // lies well inside its float's rounding interval, any libm within a few
  // units in the last place gives the same tables, so every build computes
  // the same frames.
  buildTrigTables();
  double angle = 0.0;
  for (int i = 0; i < kTrigTableSize; ++i) {
    for (double value : {std::sin(angle), std::cos(angle)}) {
      double low = value, high = value;
      for (int ulp = 0; ulp < 8; ++ulp) low = std::nextafter(low, -2.0), high = std::nextafter(high, 2.0);
      EXPECT_EQ(static_cast<float>(low), static_cast<float>(value)) << "entry " << i;
      EXPECT_EQ(static_cast<float>(high), static_cast<float>(value)) << "entry " << i;
    }
    angle += static_cast<double>(0.041336745f);
  }
}

TEST_F(MoversTest, StartUpDrawsOnceEachAndOnceBetween) {
  seedRandom(1234);
  int32_t first = nextRandom(), between = nextRandom(), second = nextRandom();
  (void)between;
  EXPECT_EQ(mover1.duration, first % 2000 + 2000);
  EXPECT_EQ(mover2.duration, second % 2000 + 2000);
  for (const Mover* m : {&mover1, &mover2}) {
    EXPECT_EQ(m->state, 1);
    EXPECT_EQ(m->ticks, 0);
    EXPECT_EQ(m->stepX, 1);
    EXPECT_EQ(m->stepY, 1);
    EXPECT_EQ(m->phaseX, 0);
    EXPECT_EQ(m->phaseY, 0);
    EXPECT_EQ(m->centreX, 256);
    EXPECT_EQ(m->centreY, 192);
  }
  EXPECT_EQ(mover1.amplitudeX, 100);
  EXPECT_EQ(mover1.amplitudeY, 10);
  EXPECT_EQ(mover2.amplitudeX, -100);
  EXPECT_EQ(mover2.amplitudeY, -20);
}

TEST_F(MoversTest, FirstFivePositionsAndDrops) {
  struct Case {
    Point light;
    Point second;
  } frames[] = {
      {{256, 202}, {256, 172}}, {{260, 203}, {252, 173}}, {{264, 204}, {248, 174}},
      {{269, 205}, {244, 175}}, {{273, 206}, {240, 176}},
  };
  for (const Case& frame : frames) {
    std::vector<Point> centres = dropCentresOfOneUpdate();
    EXPECT_EQ(Point({lightPosition.x, lightPosition.y}), frame.light);
    // Sorted by row: the second mover drops above the light.
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_EQ(centres[0], frame.second);
    EXPECT_EQ(centres[1], frame.light);
  }
}

TEST_F(MoversTest, AmplitudeTurnsAtItsLimitAndPhasesWrapAfterAFullTurn) {
  mover1.duration = mover2.duration = 100000;
  for (int call = 1; call <= 152; ++call) {
    updateMovers();
    if (call == 90) {
      EXPECT_EQ(mover1.amplitudeX, 190);
      EXPECT_EQ(mover1.stepX, -1);
    }
    if (call == 91) {
      EXPECT_EQ(mover1.amplitudeX, 189);
    }
    ASSERT_LT(mover1.phaseX, kTrigTableSize);
    ASSERT_EQ(mover1.phaseX, mover1.phaseY);
  }
  EXPECT_EQ(mover1.phaseX, 0);
  // amplitudeY starts at 10 with limit 130: up to 130 after 120 calls, then down.
  EXPECT_EQ(mover1.amplitudeY, 130 - 32);
  // Further on the amplitude falls to -190 and turns again.
  for (int call = 153; call <= 90 + 380; ++call) updateMovers();
  EXPECT_EQ(mover1.amplitudeX, -190);
  EXPECT_EQ(mover1.stepX, 1);
}

TEST_F(MoversTest, IdleSecondMoverStandsStillWhileTheFirstMovesOn) {
  mover1.duration = mover2.duration = 100000;
  mover1.state = 0;
  mover2.state = 3;
  Mover frozen = mover2;
  std::vector<Point> lights;
  for (int call = 0; call < 300; ++call) {
    EXPECT_TRUE(dropCentresOfOneUpdate().empty());
    lights.push_back({lightPosition.x, lightPosition.y});
  }
  frozen.ticks = mover2.ticks;
  EXPECT_EQ(std::memcmp(&frozen, &mover2, sizeof(Mover)), 0);
  EXPECT_NE(lights.front(), lights.back());
  EXPECT_EQ(mover1.phaseX, 300 % kTrigTableSize);
}

TEST_F(MoversTest, TimerDrawsANewStateInTheCallWhereTicksReachDuration) {
  // A duration of D: drops in calls 1 to D - 1, and in call D only if the new
  // state is 1. Search seeds for both outcomes of the first mover's draw.
  for (int32_t wanted : {0, 1}) {
    uint32_t seed = 0;
    for (;; ++seed) {
      seedRandom(seed);
      if (nextRandom() % 2 == wanted) break;
    }
    mover1 = {};
    mover2 = {};
    setUpMovers();
    mover1.duration = 5;
    mover2.duration = 100000;
    mover2.state = 0;
    for (int call = 1; call <= 4; ++call) EXPECT_EQ(dropCentresOfOneUpdate().size(), 1u) << "call " << call;
    seedRandom(seed);
    std::vector<Point> centres = dropCentresOfOneUpdate();
    EXPECT_EQ(mover1.state, wanted);
    EXPECT_EQ(mover1.ticks, 0);
    EXPECT_GE(mover1.duration, 2000);
    EXPECT_LE(mover1.duration, 3999);
    EXPECT_EQ(centres.size(), wanted == 1 ? 1u : 0u);
  }
}
