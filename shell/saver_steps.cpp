#include "shell/saver_steps.h"

#include <new>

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

bool setUpSaverRun(const char* settingsDirectory, uint32_t now) {
  // Cleared, so that a picture index outside 0 to 2 shows the same dark
  // surface on every run instead of whatever the memory held.
  backgroundImage = new (std::nothrow) BackgroundImage{};
  loadSettings(settingsDirectory, now);
  applyBackgroundChoice(runBackground);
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
  // The frame of propagate, rain, movers, the cross-fade and shadeFrame in
  // turn, with one pass over the field instead of two: rain and movers draw
  // and drop first, and their drops are held until the wave step has reached
  // their rows inside propagateAndShade.
  setDropsHeld(true);
  updateRain();
  updateMovers();
  setDropsHeld(false);
  if (saverSettings.displayMode & 2) advanceCycle();
  propagateAndShade(*frameBuffer);
}

void computeFrameStraight() {
  swapFields();
  propagateRows(fields.current->cell, fields.previous->cell, 1, kHeight - 1);
  updateRain();
  updateMovers();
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
