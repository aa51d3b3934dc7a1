// The one pseudo-random generator of a run. Draws are made only where the
// design says, in that order, so that a seed replays a whole run exactly.
#pragma once

#include <cstdint>

// 1 until first seeded.
struct Random {
  uint32_t state = 1;
};

void seedRandom(Random& random, uint32_t seed);

// 0 to 32767.
int32_t nextRandom(Random& random);

// Nearest integer, ties to even, whatever the floating-point rounding mode.
int32_t roundToInt(double value);
