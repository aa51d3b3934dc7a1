#include "sim/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(Random, FollowsTheLinearCongruenceFromTheStartState) {
  // State 1 before any seeding; the well-known first values of this congruence.
  Random random;
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int32_t value : expected) EXPECT_EQ(nextRandom(random), value);
}

TEST(Random, SeedingSetsTheWholeState) {
  // Known first values from the lowest, the highest and the middle states;
  // the top bit of the state never reaches a value, so 0 and 2^31 agree.
  struct Case {
    uint32_t seed;
    int32_t values[5];
  } cases[] = {{0, {38, 7719, 21238, 2437, 8855}},
               {0x80000000u, {38, 7719, 21238, 2437, 8855}},
               {0x7FFFFFFFu, {35, 29739, 3374, 11141, 31308}},
               {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}}};
  for (const Case& c : cases) {
    Random random;
    seedRandom(random, c.seed);
    for (int32_t value : c.values) EXPECT_EQ(nextRandom(random), value) << "seed " << c.seed;
  }
}

TEST(Random, EveryValueLiesFrom0To32767AndBothEndsOccur) {
  Random random;
  seedRandom(random, 1700000000);
  int32_t lowest = 32767, highest = 0;
  for (int i = 0; i < 1 << 20; ++i) {
    int32_t value = nextRandom(random);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 32767);
}

TEST(RoundToInt, RoundsToNearestWithTiesToEven) {
  struct Case {
    double value;
    int32_t expected;
  } cases[] = {
      {0.0, 0},         {0.5, 0},        {1.5, 2},        {2.5, 2},        {3.5, 4},       {-0.5, 0},
      {-1.5, -2},       {-2.5, -2},      {0.49999999, 0}, {0.50000001, 1}, {1125.5, 1126}, {1126.5, 1126},
      {-1125.5, -1126}, {2832.99, 2833}, {-7.2, -7},      {-7.8, -8},      {202.0, 202},   {1e9 + 0.5, 1000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(roundToInt(c.value), c.expected) << c.value;
}

TEST(RoundToInt, NeverTruncates) {
  // Truncation would give 1125 here: the height of a raindrop at offset (9, 4).
  EXPECT_EQ(roundToInt(std::sqrt(100.0 - 81 - 16) / 10 * 6500), 1126);
  EXPECT_EQ(roundToInt(-(std::sqrt(100.0 - 81 - 16) / 10 * 6500)), -1126);
}
