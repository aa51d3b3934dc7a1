#include "sim/rain.h"

namespace {

constexpr int32_t kDownpourMode = 4;

bool isDry(int32_t mode) { return mode == 0 || mode == 5; }

bool dropFallsThisFrame(int32_t mode, Random& random) {
  switch (mode) {
    case 1: return nextRandom(random) % 50 <= 4;
    case 2: return nextRandom(random) % 100 <= 4;
    case 3: return nextRandom(random) % 200 <= 4;
    case kDownpourMode: return true;
    default: return false;
  }
}

}  // namespace

void updateRain(RainState& rain, const Mover (&movers)[2], Random& random, FrameDrops& drops) {
  rain.counter += 1;
  int32_t spellLength = rain.mode == kDownpourMode ? 400 : 1000;
  if (rain.counter >= spellLength) {
    rain.mode = nextRandom(random) % 6;
    rain.counter = 0;
  }
  // A dry spell gives way to rain early once both movers rest.
  if (isDry(rain.mode) && movers[0].state != 1 && movers[1].state != 1 && rain.counter >= 300) {
    rain.counter = 0;
    rain.mode = nextRandom(random) % 3 + 1;
  }
  if (!dropFallsThisFrame(rain.mode, random)) return;
  int32_t y = nextRandom(random) % 383 + 1;
  int32_t x = nextRandom(random) % 511 + 1;
  addDrop(drops, {x, y, 10, 6500});
}
