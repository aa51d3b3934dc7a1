#include "render/pictures.h"

#include <cstring>

#include "render/frame_kernels.h"
#include "resources/built_in_pictures.h"
#include "settings/settings.h"

const Pixel* builtInPictures[kPictureCount] = {kelvoPicture0, kelvoPicture1, kelvoPicture2};

BackgroundImage* backgroundImage;

const Pixel* userPicture;

CycleState cycleState = {0, 2, 0, 0};

void placeUserPicture() {
  if (userPicture == nullptr) return;
  if (saverSettings.displayMode & 2) {
    builtInPictures[cycleState.cycleFrom] = userPicture;
    return;
  }
  int8_t index = static_cast<int8_t>(saverSettings.pictureIndex);
  if (index < 0 || index >= kPictureCount) {
    index = 0;
    saverSettings.pictureIndex = 0;
  }
  builtInPictures[index] = userPicture;
}

void loadPicture() {
  if (saverSettings.displayMode != 1) return;
  int8_t index = static_cast<int8_t>(saverSettings.pictureIndex);
  if (index < 0 || index >= kPictureCount) return;
  std::memcpy(backgroundImage->pixel, builtInPictures[index], kFrameBytes);
}

void advanceCycle() {
  cycleState.cycleCounter += 1;
  if (cycleState.cycleCounter >= 256) {
    cycleState.cycleCounter = 0;
    cycleState.cycleStep += 1;
    // The fades run picture 0 to 2, 2 to 1, 1 to 0, and round again.
    if (cycleState.cycleStep > 2) {
      cycleState.cycleStep = 0;
      cycleState.cycleFrom = 0;
      cycleState.cycleTo = 2;
    }
    if (cycleState.cycleStep == 1) {
      cycleState.cycleFrom = 2;
      cycleState.cycleTo = 1;
    }
    if (cycleState.cycleStep == 2) {
      cycleState.cycleFrom = 1;
      cycleState.cycleTo = 0;
    }
  }
  activeFrameKernels().blendPixels(backgroundImage->pixel, builtInPictures[cycleState.cycleFrom],
                                   builtInPictures[cycleState.cycleTo], cycleState.cycleCounter, 0, kCellCount);
}

void blendPixels(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end) {
  // Red and blue share one word and green has its own, so each pixel costs two
  // multiplications. Products may pass 32 bits; only their low 32 bits count,
  // so they are formed unsigned, where wrapping is defined.
  uint32_t weight = static_cast<uint32_t>(static_cast<int32_t>(t));
  for (int i = first; i < end; ++i) {
    uint32_t a = from[i];
    uint32_t b = to[i];
    uint32_t redBlueDelta = ((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * weight;
    uint32_t greenDelta = ((b & 0x0000FF00u) - (a & 0x0000FF00u)) * weight;
    uint32_t redBlue = (a & 0x00FF00FFu) + static_cast<uint32_t>(static_cast<int32_t>(redBlueDelta) >> 8);
    uint32_t green = (a & 0x0000FF00u) + static_cast<uint32_t>(static_cast<int32_t>(greenDelta) >> 8);
    target[i] = (redBlue & 0x00FF00FFu) | (green & 0x0000FF00u);
  }
}
