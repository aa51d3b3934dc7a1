#include "sim/random.h"

#include <cmath>

void seedRandom(Random& random, uint32_t seed) { random.state = seed; }

int32_t nextRandom(Random& random) {
  random.state = random.state * 214013u + 2531011u;
  return static_cast<int32_t>((random.state >> 16) & 0x7FFF);
}

int32_t roundToInt(double value) {
  double whole = std::floor(value);
  double fraction = value - whole;  // exact for every value we round
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int32_t>(whole);
}
