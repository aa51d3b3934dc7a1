/*
 * Places the 4:3 frame on a screen, lists the bars around it and maps points both ways. The
 * rectangle from fitFrame is what the other functions work from: barsAround takes what it leaves
 * over, and windowToFrame and frameCentreOn apply the one-axis conversions with its offset and
 * size.
 */
#include "screen/letterbox.h"

#include "sim/grid.h"

ScreenRect fitFrame(int screenWidth, int screenHeight) {
  ScreenRect box{0, 0, screenWidth, screenHeight};
  // The side that limits the scale is kept whole and the other derived from it: 1080 x 1920 keeps
  // its width, giving height 810 and y 555.
  if (static_cast<int64_t>(screenWidth) * kHeight <= static_cast<int64_t>(screenHeight) * kWidth) {
    box.height = static_cast<int>(static_cast<int64_t>(screenWidth) * kHeight / kWidth);
  } else {
    box.width = static_cast<int>(static_cast<int64_t>(screenHeight) * kWidth / kHeight);
  }
  box.x = (screenWidth - box.width) / 2;
  box.y = (screenHeight - box.height) / 2;
  return box;
}

Bars barsAround(const ScreenRect& picture, const ScreenRect& area) {
  int32_t right = picture.x + picture.width, bottom = picture.y + picture.height;
  int32_t areaRight = area.x + area.width, areaBottom = area.y + area.height;
  // The upper and lower bars take the full width and the side bars only the picture's height, so
  // none overlap. A 1440 x 1080 picture at x 240 in 1920 x 1080 leaves just two, each 240 wide.
  const ScreenRect sides[] = {
      {area.x, area.y, area.width, picture.y - area.y},         // above
      {area.x, bottom, area.width, areaBottom - bottom},        // below
      {area.x, picture.y, picture.x - area.x, picture.height},  // left
      {right, picture.y, areaRight - right, picture.height},    // right
  };
  Bars bars{};
  for (const ScreenRect& side : sides)
    if (side.width > 0 && side.height > 0) bars.bar[bars.count++] = side;
  return bars;
}

int32_t screenToFrame(int screenCoordinate, int offset, int scaledSize, int frameSize) {
  if (scaledSize <= 0) return 0;
  int64_t scaled = (static_cast<int64_t>(screenCoordinate) - offset) * frameSize;
  // Rounded towards minus infinity, so that the pixels just left of or above
  // the picture come out negative rather than 0.
  int64_t position = scaled >= 0 ? scaled / scaledSize : -((-scaled + scaledSize - 1) / scaledSize);
  // A small scaledSize can push the quotient past 32 bits, so it is clamped before the cast.
  if (position < INT32_MIN) return INT32_MIN;
  if (position > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(position);
}

int frameToScreen(int frameCoordinate, int offset, int scaledSize, int frameSize) {
  int64_t scaled = static_cast<int64_t>(frameCoordinate) * scaledSize;
  // Rounding up picks the first pixel for coordinates of 0 or more; frameSize must be positive.
  return offset + static_cast<int>((scaled + frameSize - 1) / frameSize);
}

FramePoint windowToFrame(const ScreenRect& picture, int windowX, int windowY) {
  return {screenToFrame(windowX, picture.x, picture.width, kWidth),
          screenToFrame(windowY, picture.y, picture.height, kHeight)};
}

// With the picture 1440 x 1080 at 240, 0, the centre 256, 192 becomes 960, 540, which
// windowToFrame maps back to 256, 192.
FramePoint frameCentreOn(const ScreenRect& picture) {
  return {frameToScreen(kWidth / 2, picture.x, picture.width, kWidth),
          frameToScreen(kHeight / 2, picture.y, picture.height, kHeight)};
}
