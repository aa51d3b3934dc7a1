#include "shell/saver_steps.h"

#include <new>

#include "render/pictures.h"
#include "render/shade.h"
#include "settings/settings.h"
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
  if (backgroundImage != nullptr) loadPicture();
  seedRandom(now);
  setUpMovers();
  bool fieldsReady = allocateFields();
  frameBuffer = new (std::nothrow) FrameBuffer{};
  return backgroundImage != nullptr && fieldsReady && frameBuffer != nullptr;
}

void computeFrame() {
  swapFields();
  propagate();
  updateRain();
  updateMovers();
  if (saverSettings.displayMode & 2) advanceCycle();
  shadeFrame(*frameBuffer);
}

void tearDownSaverRun() {
  freeFields();
  delete frameBuffer;
  frameBuffer = nullptr;
  delete backgroundImage;
  backgroundImage = nullptr;
}
