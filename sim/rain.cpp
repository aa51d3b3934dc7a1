#include "sim/rain.h"

#include "sim/movers.h"
#include "sim/random.h"

RainState rainState;

namespace {

constexpr int32_t kDownpourMode = 4;

bool isDry(int32_t mode) { return mode == 0 || mode == 5; }

bool dropFallsThisFrame(int32_t mode) {
  switch (mode) {
    case 1: return nextRandom() % 50 <= 4;
    case 2: return nextRandom() % 100 <= 4;
    case 3: return nextRandom() % 200 <= 4;
    case kDownpourMode: return true;
    default: return false;
  }
}

}  // namespace

void updateRain(FrameDrops& drops) {
  rainState.counter += 1;
  int32_t spellLength = rainState.mode == kDownpourMode ? 400 : 1000;
  if (rainState.counter >= spellLength) {
    rainState.mode = nextRandom() % 6;
    rainState.counter = 0;
  }
  // A dry spell gives way to rain early once both movers rest.
  if (isDry(rainState.mode) && mover1.state != 1 && mover2.state != 1 && rainState.counter >= 300) {
    rainState.counter = 0;
    rainState.mode = nextRandom() % 3 + 1;
  }
  if (!dropFallsThisFrame(rainState.mode)) return;
  int32_t y = nextRandom() % 383 + 1;
  int32_t x = nextRandom() % 511 + 1;
  addDrop(drops, {x, y, 10, 6500});
}
