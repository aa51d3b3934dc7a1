// Two wandering points on drifting orbits. The first carries the light and
// drops while active; the second moves and drops only while active.
#pragma once

#include <cstdint>

#include "sim/drop.h"
#include "sim/grid.h"
#include "sim/random.h"

constexpr int kTrigTableSize = 152;

struct TrigTables {
  float sinTable[kTrigTableSize];
  float cosTable[kTrigTableSize];
};

struct Mover {
  int32_t ticks;
  int32_t duration;
  int32_t state;  // 1 = active, anything else idle
  int32_t centreX;
  int32_t centreY;
  int32_t stepX;
  int32_t stepY;
  int32_t amplitudeX;
  int32_t amplitudeY;
  int32_t phaseX;
  int32_t phaseY;
};

// Made once for a run and only read after.
TrigTables buildTrigTables();
// One draw (the duration). ticks keeps its value.
void initMover(Mover& mover, Random& random, int32_t centreX, int32_t centreY, int32_t amplitudeX, int32_t amplitudeY);
// Both movers and the draw between them, in the order a run needs.
void setUpMovers(Mover (&movers)[2], Random& random);
// One frame of both movers: the light, which the first carries, and the
// drops of the active ones, the first mover's first.
void updateMovers(Mover (&movers)[2], const TrigTables& tables, Random& random, LightPosition& light,
                  FrameDrops& drops);

struct MoverPosition {
  int32_t x;
  int32_t y;
};
MoverPosition moverPosition(const Mover& mover, const TrigTables& tables);
