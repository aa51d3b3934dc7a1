#include "render/pictures.h"

#include <cstring>

#include "render/built_in_pictures.h"

const Pixel* builtInPicture(int index) {
  switch (index) {
    case 0: return kelvoPicture0;
    case 1: return kelvoPicture1;
    default: return kelvoPicture2;
  }
}

void placeUserPicture(const Pixel* userPicture, const CycleState& cycle, SaverSettings& settings,
                      RunPictures& pictures) {
  if (userPicture == nullptr) return;
  if (settings.displayMode & 2) {
    pictures.picture[cycle.cycleFrom] = userPicture;
    return;
  }
  int8_t index = static_cast<int8_t>(settings.pictureIndex);
  if (index < 0 || index >= kPictureCount) {
    index = 0;
    settings.pictureIndex = 0;
  }
  pictures.picture[index] = userPicture;
}

void loadPicture(const SaverSettings& settings, const RunPictures& pictures, BackgroundImage& background) {
  if (settings.displayMode != 1) return;
  int8_t index = static_cast<int8_t>(settings.pictureIndex);
  if (index < 0 || index >= kPictureCount) return;
  std::memcpy(background.pixel, pictures.picture[index], kFrameBytes);
}

void advanceCycle(CycleState& cycle, const RunPictures& pictures, BlendPixelsKernel blend,
                  BackgroundImage& background) {
  cycle.cycleCounter += 1;
  if (cycle.cycleCounter >= 256) {
    cycle.cycleCounter = 0;
    cycle.cycleStep += 1;
    // The fades run picture 0 to 2, 2 to 1, 1 to 0, and round again.
    if (cycle.cycleStep > 2) {
      cycle.cycleStep = 0;
      cycle.cycleFrom = 0;
      cycle.cycleTo = 2;
    }
    if (cycle.cycleStep == 1) {
      cycle.cycleFrom = 2;
      cycle.cycleTo = 1;
    }
    if (cycle.cycleStep == 2) {
      cycle.cycleFrom = 1;
      cycle.cycleTo = 0;
    }
  }
  blend(background.pixel, pictures.picture[cycle.cycleFrom], pictures.picture[cycle.cycleTo], cycle.cycleCounter, 0,
        kCellCount);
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
