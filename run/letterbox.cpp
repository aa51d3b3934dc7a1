/*
 * Fits the 4:3 frame into a screen, then converts coordinates between the two one axis per call,
 * given an offset and scaled size such as fitFrame returns.
 */
#include "run/letterbox.h"

#include "sim/grid.h"

Letterbox fitFrame(int screenWidth, int screenHeight) {
  Letterbox box{0, 0, screenWidth, screenHeight};
  // Cross-multiplied to compare shapes without fractions: 1920 x 1080 gives 737280 > 552960, so
  // the height stays, the width becomes 1440 and x 240.
  if (static_cast<int64_t>(screenWidth) * kHeight <= static_cast<int64_t>(screenHeight) * kWidth) {
    box.height = static_cast<int>(static_cast<int64_t>(screenWidth) * kHeight / kWidth);
  } else {
    box.width = static_cast<int>(static_cast<int64_t>(screenHeight) * kWidth / kHeight);
  }
  box.x = (screenWidth - box.width) / 2;
  box.y = (screenHeight - box.height) / 2;
  return box;
}

int32_t screenToFrame(int screenCoordinate, int offset, int scaledSize, int frameSize) {
  if (scaledSize <= 0) return 0;
  int64_t scaled = (static_cast<int64_t>(screenCoordinate) - offset) * frameSize;
  // Rounded towards minus infinity, so that the pixels just left of or above
  // the picture come out negative rather than 0.
  int64_t position = scaled >= 0 ? scaled / scaledSize : -((-scaled + scaledSize - 1) / scaledSize);
  if (position < INT32_MIN) return INT32_MIN;
  if (position > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(position);
}

int frameToScreen(int frameCoordinate, int offset, int scaledSize, int frameSize) {
  int64_t scaled = static_cast<int64_t>(frameCoordinate) * scaledSize;
  // Rounded up to match screenToFrame's rounding down: at width 1440 column 1 begins at 2.8, so
  // pixel 3.
  return offset + static_cast<int>((scaled + frameSize - 1) / frameSize);
}
