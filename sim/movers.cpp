#include "sim/movers.h"

#include <cmath>

#include "sim/grid.h"
#include "sim/random.h"

TrigTables trigTables;
Mover mover1;
Mover mover2;
LightPosition lightPosition;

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

void runTimer(Mover& mover, int32_t stateChoices) {
  mover.ticks += 1;
  if (mover.ticks >= mover.duration) {
    mover.ticks = 0;
    mover.state = nextRandom() % stateChoices;
    mover.duration = nextRandom() % 2000 + 2000;
  }
}

}  // namespace

void buildTrigTables() {
  // The angle is accumulated, not recomputed as i * step: the tables depend on it.
  double angle = 0.0;
  for (int i = 0; i < kTrigTableSize; ++i) {
    trigTables.sinTable[i] = static_cast<float>(std::sin(angle));
    trigTables.cosTable[i] = static_cast<float>(std::cos(angle));
    angle += static_cast<double>(kAngleStep);
  }
}

void initMover(Mover& mover, int32_t centreX, int32_t centreY, int32_t amplitudeX, int32_t amplitudeY) {
  mover.state = 1;
  mover.duration = nextRandom() % 2000 + 2000;
  mover.stepX = 1;
  mover.stepY = 1;
  mover.phaseX = 0;
  mover.phaseY = 0;
  mover.centreX = centreX;
  mover.centreY = centreY;
  mover.amplitudeX = amplitudeX;
  mover.amplitudeY = amplitudeY;
}

void setUpMovers() {
  buildTrigTables();
  initMover(mover1, 256, 192, 100, 10);
  // Drawn for the second mover's starting state, which it does not take: it
  // starts active like the first. The draw stays so that runs replay.
  nextRandom();
  initMover(mover2, 256, 192, -100, -20);
}

MoverPosition moverPosition(const Mover& mover) {
  double x = mover.amplitudeX * static_cast<double>(trigTables.sinTable[mover.phaseX]) + mover.centreX;
  double y = mover.amplitudeY * static_cast<double>(trigTables.cosTable[mover.phaseY]) + mover.centreY;
  return {roundToInt(static_cast<float>(x)), roundToInt(static_cast<float>(y))};
}

void updateMovers(FrameDrops& drops) {
  MoverPosition light = moverPosition(mover1);
  lightPosition.x = light.x;
  lightPosition.y = light.y;
  advanceMover(mover1, 190, 130);
  runTimer(mover1, 2);
  runTimer(mover2, 4);
  if (mover1.state == 1) addDrop(drops, {lightPosition.x, lightPosition.y, kDropRadius, kDropDepth});
  if (mover2.state == 1) {
    MoverPosition position = moverPosition(mover2);
    advanceMover(mover2, 100, 100);
    addDrop(drops, {position.x, position.y, kDropRadius, kDropDepth});
  }
}
