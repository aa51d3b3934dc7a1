#include "sim/movers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sim/grid.h"
#include "sim/random.h"

namespace {

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

// Movers as a run starts them.
class MoversTest : public testing::Test {
 protected:
  void SetUp() override {
    seedRandom(random, 1234);
    setUpMovers(movers, random);
  }

  // Centres of the drops that one update names, in order; every mover drop
  // has radius 10 and depth 1000.
  std::vector<Point> dropCentresOfOneUpdate() {
    FrameDrops drops = {};
    updateMovers(movers, tables, random, light, drops);
    std::vector<Point> centres;
    for (int i = 0; i < drops.count; ++i) {
      EXPECT_EQ(drops.drop[i].radius, 10);
      EXPECT_EQ(drops.drop[i].depth, 1000);
      centres.push_back({drops.drop[i].x, drops.drop[i].y});
    }
    return centres;
  }

  const TrigTables tables = buildTrigTables();
  Random random;
  Mover movers[2] = {};
  Mover& mover1 = movers[0];
  Mover& mover2 = movers[1];
  LightPosition light = {};
};

}  // namespace

TEST(TrigTables, KnownValues) {
  const TrigTables t = buildTrigTables();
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

TEST(MoversStartUp, EachTimerRunsThePeriodDrawnForIt) {
  // The first draw after the seeding is the first mover's, the third the
  // second's: 2000 + draw % 2000, with the draw between them unused.
  struct Case {
    uint32_t seed;
    int32_t duration1, duration2;
  } cases[] = {{1234, 2068, 2761}, {1, 2041, 2334}, {4294967295u, 2035, 3374}};
  for (const Case& c : cases) {
    Mover movers[2] = {};
    Random random;
    seedRandom(random, c.seed);
    setUpMovers(movers, random);
    EXPECT_EQ(movers[0].duration, c.duration1) << "seed " << c.seed;
    EXPECT_EQ(movers[1].duration, c.duration2) << "seed " << c.seed;
  }
}

TEST_F(MoversTest, FirstFivePositionsAndDrops) {
  struct Case {
    Point light;
    Point second;
  } frames[] = {
      {{256, 202}, {256, 172}}, {{260, 203}, {252, 173}}, {{264, 204}, {248, 174}},
      {{269, 205}, {244, 175}}, {{273, 206}, {240, 176}},
  };
  // Both start active: each frame names the first mover's drop, at the
  // light, then the second's.
  for (const Case& frame : frames) {
    std::vector<Point> centres = dropCentresOfOneUpdate();
    EXPECT_EQ(Point({light.x, light.y}), frame.light);
    EXPECT_EQ(centres, (std::vector<Point>{frame.light, frame.second}));
  }
}

TEST_F(MoversTest, AmplitudeTurnsAtItsLimitAndPhasesWrapAfterAFullTurn) {
  mover1.duration = mover2.duration = 100000;
  for (int call = 1; call <= 152; ++call) {
    dropCentresOfOneUpdate();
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
  for (int call = 153; call <= 90 + 380; ++call) dropCentresOfOneUpdate();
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
    lights.push_back({light.x, light.y});
  }
  frozen.ticks = mover2.ticks;
  EXPECT_EQ(std::memcmp(&frozen, &mover2, sizeof(Mover)), 0);
  EXPECT_NE(lights.front(), lights.back());
  EXPECT_EQ(mover1.phaseX, 300 % kTrigTableSize);
}

TEST_F(MoversTest, TimerDrawsANewStateInTheCallWhereTicksReachDuration) {
  // A duration of D: drops in calls 1 to D - 1, and in call D only if the new
  // state is 1. The seed set before call D makes the first mover's draws:
  // the state (draw % 2), then the next duration (2000 + draw % 2000).
  struct Case {
    uint32_t seed;
    int32_t state, duration;
  } cases[] = {{0, 0, 3719}, {1, 1, 2467}, {3, 0, 3196}, {4, 1, 3945}};
  for (const Case& c : cases) {
    mover1 = {};
    mover2 = {};
    setUpMovers(movers, random);
    mover1.duration = 5;
    mover2.duration = 100000;
    mover2.state = 0;
    for (int call = 1; call <= 4; ++call) EXPECT_EQ(dropCentresOfOneUpdate().size(), 1u) << "call " << call;
    seedRandom(random, c.seed);
    std::vector<Point> centres = dropCentresOfOneUpdate();
    EXPECT_EQ(mover1.state, c.state) << "seed " << c.seed;
    EXPECT_EQ(mover1.ticks, 0);
    EXPECT_EQ(mover1.duration, c.duration) << "seed " << c.seed;
    EXPECT_EQ(centres.size(), c.state == 1 ? 1u : 0u) << "seed " << c.seed;
  }
}
