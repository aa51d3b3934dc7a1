// A drop: a spherical-cap dent pressed into a height field.
#pragma once

#include <cstdint>

#include "sim/grid.h"

struct Drop {
  int32_t x;  // the centre, anywhere; only interior cells are ever changed
  int32_t y;
  int32_t radius;
  int32_t depth;  // taken off at the centre
};

// The drops of one frame, in the order they fall: at most one raindrop and
// one per mover. Rain and movers name them; the frame's one pass over the
// field presses them in as its wave step passes their rows.
constexpr int kMaxDropsPerFrame = 3;
struct FrameDrops {
  Drop drop[kMaxDropsPerFrame];
  int count;
};

void addDrop(FrameDrops& drops, const Drop& drop);

// Subtracts from every interior cell of the field within radius of (x, y) a
// height that falls from depth at the centre to 0 at the rim.
void stampDrop(HeightField& field, int32_t x, int32_t y, int32_t radius, int32_t depth);

// The part of a drop that lies on one row of a field. Pressing every row of
// a drop, in any order, gives the heights of stampDrop.
bool dropReachesRow(const Drop& drop, int32_t row);
void pressDropRow(int32_t* field, const Drop& drop, int32_t row);
