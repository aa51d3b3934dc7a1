#include "shell/saver_steps.h"

#include <new>
#include <span>

#include "render/frame_kernels.h"
#include "render/pictures.h"
#include "render/shade.h"
#include "settings/settings.h"
#include "sim/drop.h"
#include "sim/field.h"
#include "sim/movers.h"
#include "sim/rain.h"
#include "sim/random.h"

FrameBuffer* frameBuffer;

bool setUpSaverRun(const SettingsFileBytes& settingsFile, uint32_t now) {
  // Cleared, so that a picture index outside 0 to 2 shows the same dark
  // surface on every run instead of whatever the memory held.
  backgroundImage = new (std::nothrow) BackgroundImage{};
  loadSettings(settingsFile, now);
  applyBackgroundChoice(runBackground);
  placeUserPicture();
  if (backgroundImage != nullptr) loadPicture();
  seedRandom(now);
  setUpMovers();
  bool fieldsReady = allocateFields();
  frameBuffer = new (std::nothrow) FrameBuffer{};
  useFrameKernels(preferredFrameKernels());
  return backgroundImage != nullptr && fieldsReady && frameBuffer != nullptr;
}

void computeFrame() {
  swapFields();
  // Rain and movers only name their drops; the one pass below steps the
  // surface, presses the drops in as the step passes their rows, and shades.
  FrameDrops drops = {};
  updateRain(drops);
  updateMovers(drops);
  if (saverSettings.displayMode & 2) advanceCycle();
  propagateAndShade(*frameBuffer, drops);
}

void computeFrameStraight() {
  swapFields();
  propagateRows(fields.current->cell, fields.previous->cell, 1, kHeight - 1);
  FrameDrops drops = {};
  updateRain(drops);
  updateMovers(drops);
  for (const Drop& drop : std::span(drops.drop, drops.count)) stampDrop(drop.x, drop.y, drop.radius, drop.depth);
  if (saverSettings.displayMode & 2) advanceCycle();
  shadeRows(frameBuffer->pixel, fields.current->cell, backgroundImage->pixel, lightPosition, 1, kHeight - 1);
}

void tearDownSaverRun() {
  freeFields();
  delete frameBuffer;
  frameBuffer = nullptr;
  delete backgroundImage;
  backgroundImage = nullptr;
}

void resetRunState() {
  rainState = {};
  mover1 = {};
  mover2 = {};
  lightPosition = {};
  cycleState = {0, 2, 0, 0};
}
