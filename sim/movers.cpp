#include "sim/movers.h"

#include <cmath>

namespace {

constexpr float kAngleStep = 0.041336745f;  // the float nearest 2 pi / 152
constexpr int32_t kDropRadius = 10;
constexpr int32_t kDropDepth = 1000;

void advanceMover(Mover& mover, int32_t limitX, int32_t limitY) {
  mover.phaseX = mover.phaseX + 1 == kTrigTableSize ? 0 : mover.phaseX + 1;
  mover.phaseY = mover.phaseY + 1 == kTrigTableSize ? 0 : mover.phaseY + 1;
  mover.amplitudeX += mover.stepX;
  mover.amplitudeY += mover.stepY;
  if (mover.amplitudeX >= limitX || mover.amplitudeX <= -limitX) mover.stepX = -mover.stepX;
  if (mover.amplitudeY >= limitY || mover.amplitudeY <= -limitY) mover.stepY = -mover.stepY;
}

void runTimer(Mover& mover, Random& random, int32_t stateChoices) {
  mover.ticks += 1;
  if (mover.ticks >= mover.duration) {
    mover.ticks = 0;
    mover.state = nextRandom(random) % stateChoices;
    mover.duration = nextRandom(random) % 2000 + 2000;
  }
}

}  // namespace

TrigTables buildTrigTables() {
  // The angle is accumulated, not recomputed as i * step: the tables depend on it.
  TrigTables tables;
  double angle = 0.0;
  for (int i = 0; i < kTrigTableSize; ++i) {
    tables.sinTable[i] = static_cast<float>(std::sin(angle));
    tables.cosTable[i] = static_cast<float>(std::cos(angle));
    angle += static_cast<double>(kAngleStep);
  }
  return tables;
}

void initMover(Mover& mover, Random& random, int32_t centreX, int32_t centreY, int32_t amplitudeX, int32_t amplitudeY) {
  mover.state = 1;
  mover.duration = nextRandom(random) % 2000 + 2000;
  mover.stepX = 1;
  mover.stepY = 1;
  mover.phaseX = 0;
  mover.phaseY = 0;
  mover.centreX = centreX;
  mover.centreY = centreY;
  mover.amplitudeX = amplitudeX;
  mover.amplitudeY = amplitudeY;
}

void setUpMovers(Mover (&movers)[2], Random& random) {
  initMover(movers[0], random, 256, 192, 100, 10);
  // Drawn for the second mover's starting state, which it does not take: it
  // starts active like the first. The draw stays so that runs replay.
  nextRandom(random);
  initMover(movers[1], random, 256, 192, -100, -20);
}

MoverPosition moverPosition(const Mover& mover, const TrigTables& tables) {
  double x = mover.amplitudeX * static_cast<double>(tables.sinTable[mover.phaseX]) + mover.centreX;
  double y = mover.amplitudeY * static_cast<double>(tables.cosTable[mover.phaseY]) + mover.centreY;
  return {roundToInt(static_cast<float>(x)), roundToInt(static_cast<float>(y))};
}

void updateMovers(Mover (&movers)[2], const TrigTables& tables, Random& random, LightPosition& light,
                  FrameDrops& drops) {
  Mover& first = movers[0];
  Mover& second = movers[1];
  MoverPosition carried = moverPosition(first, tables);
  light.x = carried.x;
  light.y = carried.y;
  advanceMover(first, 190, 130);
  runTimer(first, random, 2);
  runTimer(second, random, 4);
  if (first.state == 1) addDrop(drops, {light.x, light.y, kDropRadius, kDropDepth});
  if (second.state == 1) {
    MoverPosition position = moverPosition(second, tables);
    advanceMover(second, 100, 100);
    addDrop(drops, {position.x, position.y, kDropRadius, kDropDepth});
  }
}
