// The one rectangle of the screen code: a monitor, a window's area, where
// the frame stands in it, a bar around it. In pixels of whatever it lies
// in: a desktop, a window, a surface.
#pragma once

#include <cstdint>

struct ScreenRect {
  int32_t x, y, width, height;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Whether the point lies in it; none does in a rectangle without pixels.
constexpr bool contains(const ScreenRect& rect, int64_t x, int64_t y) {
  return x >= rect.x && y >= rect.y && x < int64_t{rect.x} + rect.width && y < int64_t{rect.y} + rect.height;
}
