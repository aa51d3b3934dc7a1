// Rain in spells: dry, three chances of a drop per frame, or a drop every frame.
#pragma once

#include <cstdint>

#include "sim/drop.h"
#include "sim/movers.h"
#include "sim/random.h"

struct RainState {
  int32_t counter;  // frames since the spell began
  int32_t mode;     // 0 and 5 dry, 1 to 3 showers, 4 downpour
};

// One frame of the scheduler; a raindrop, when one falls, joins drops. A
// dry spell ends early while both movers rest.
void updateRain(RainState& rain, const Mover (&movers)[2], Random& random, FrameDrops& drops);
