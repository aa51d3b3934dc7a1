#include "screen/picture_cover.h"

#include "sim/grid.h"

PictureCover pictureCover(int64_t width, int64_t height) {
  // Wider than 4:3 (or exactly): the heights fit and the sides are cut.
  if (width * kHeight >= height * kWidth)
    return {double{kHeight} / static_cast<double>(height),
            static_cast<double>((width * kHeight - height * kWidth) / (2 * height)), 0};
  return {double{kWidth} / static_cast<double>(width), 0,
          static_cast<double>((height * kWidth - width * kHeight) / (2 * width))};
}

PictureSource pictureSource(const PictureCover& cover) {
  return {cover.left / cover.scale, cover.top / cover.scale, kWidth / cover.scale, kHeight / cover.scale};
}
