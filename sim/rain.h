// Rain in spells: dry, three chances of a drop per frame, or a drop every frame.
#pragma once

#include <cstdint>

#include "sim/drop.h"

struct RainState {
  int32_t counter;  // frames since the spell began
  int32_t mode;     // 0 and 5 dry, 1 to 3 showers, 4 downpour
};

extern RainState rainState;

// One frame of the scheduler; a raindrop, when one falls, joins drops.
void updateRain(FrameDrops& drops);
