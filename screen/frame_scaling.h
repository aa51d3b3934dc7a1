// Nearest-neighbour scaling of the 512 x 384 frame into 32-bit pixels at any
// row pitch, and the one way every presenter that scales on the CPU puts
// the frame into its pixels (an SDL window surface, an X image, a Wayland
// shared-memory buffer): at the letterbox, the bars kept as they are, the
// changed rectangle said. The driver gives the pixels and shows the
// rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/letterbox.h"
#include "sim/grid.h"

// X11 sizes are 16-bit, so no window or screen is wider than this.
constexpr int kMaxScaledSide = 32768;

struct FrameScaler {
  int width, height;                      // of the scaled picture; 0 by 0 draws nothing
  uint16_t sourceColumn[kMaxScaledSide];  // the frame's column shown in each column of the picture
};

// Made when the picture's size changes, never per frame. A size outside 0 to
// kMaxScaledSide gives false and a scaler that draws nothing.
bool prepareScaler(FrameScaler& scaler, int width, int height);

// Writes the scaled picture's row y at pixels + y * pitch, each pixel a
// 32-bit word 0x00RRGGBB in the machine's byte order.
void scaleFrame(const FrameScaler& scaler, const FrameBuffer& frame, uint8_t* pixels, ptrdiff_t pitch);

// What a presenter draws into: width x height 32-bit pixels at a row pitch.
struct PixelTarget {
  uint8_t* pixels;
  ptrdiff_t pitch;
  int width, height;
};

// The frame scaled into targets of one size: at the letterbox of the
// target (fitFrame), or over the whole of a target that holds the picture
// alone. The bars are the target's own, made black with it and never
// written here, so they stay black.
class ScaledFrame {
 public:
  // For targets of width x height; false, and nothing drawn from then on,
  // where no picture fits (a side of 0 or more than kMaxScaledSide).
  bool layOut(int width, int height, bool wholeTargetIsPicture = false);
  // The frame scaled into target at the picture; the rectangle that
  // changed, empty where nothing was drawn (no layout, or a target smaller
  // than the one laid out for).
  ScreenRect draw(const FrameBuffer& frame, const PixelTarget& target) const;
  // Where the picture stands in the target.
  const ScreenRect& picture() const { return box; }

 private:
  FrameScaler scaler = {};
  ScreenRect box = {};
  int targetWidth = 0, targetHeight = 0;
};
