// Nearest-neighbour scaling of the 512 x 384 frame into 32-bit pixels at any
// row pitch: what both of the port's ways of showing the saver (SDL's window
// surface, an X image) do with each frame. The bars around the picture are
// the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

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
