#include "render/shade.h"

int32_t clampToRange(int32_t value, int32_t low, int32_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

void shadeRows(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
               int endRow) {
  for (int32_t y = firstRow; y < endRow; ++y) {
    const int32_t* row = heights + y * kWidth;
    const int32_t* below = row + kWidth;
    for (int32_t x = 1; x < kWidth - 1; ++x) {
      int32_t sx = row[x] - row[x + 1];
      int32_t sy = row[x] - below[x];
      int32_t ox = x - light.x;
      int32_t oy = y - light.y;
      int32_t lightTerm = clampToRange((ox * sx + oy * sy) >> kLightShift, -128, 128);
      int32_t falloff = lightTerm - ((ox * ox + oy * oy) >> kLightShift);
      int32_t ix = clampToRange(x + (sx >> kRefractionShift), 1, kWidth - 2);
      int32_t iy = clampToRange(y + (sy >> kRefractionShift), 1, kHeight - 2);
      Pixel p = background[iy * kWidth + ix];
      int32_t r = clampToRange(static_cast<int32_t>((p >> 16) & 0xFF) + falloff, 0, 255);
      int32_t g = clampToRange(static_cast<int32_t>((p >> 8) & 0xFF) + falloff, 0, 255);
      int32_t b = clampToRange(static_cast<int32_t>(p & 0xFF) + falloff, 0, 255);
      frame[y * kWidth + x] = static_cast<Pixel>((r << 16) | (g << 8) | b);
    }
  }
}
