// The one pseudo-random generator of the system. Draws are made only where the
// design says, in that order, so that a seed replays a whole run exactly.
#pragma once

#include <cstdint>

void seedRandom(uint32_t seed);

// 0 to 32767.
int32_t nextRandom();

// Nearest integer, ties to even, whatever the floating-point rounding mode.
int32_t roundToInt(double value);
