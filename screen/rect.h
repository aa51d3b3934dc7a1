// The one rectangle of the screen code: a monitor, a window's area, where
// the frame stands in it, a bar around it. In pixels of whatever it lies
// in: a desktop, a window, a surface.
#pragma once

#include <cstdint>

struct ScreenRect {
  int32_t x, y, width, height;

  // Whether the point lies in it; none does in a rectangle without pixels.
  constexpr bool contains(int64_t pointX, int64_t pointY) const {
    return pointX >= x && pointY >= y && pointX < int64_t{x} + width && pointY < int64_t{y} + height;
  }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};
