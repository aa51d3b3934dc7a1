#include "ports/win32/frame_copy.h"

#include <cstdint>
#include <cstring>

bool holdsFramePixels(const DDPIXELFORMAT& format) {
  // An alpha mask in the fourth byte does not matter: the screen shows the
  // primary surface without blending it.
  return (format.dwFlags & DDPF_RGB) != 0 && format.dwRGBBitCount == 32 && format.dwRBitMask == 0x00FF0000 &&
         format.dwGBitMask == 0x0000FF00 && format.dwBBitMask == 0x000000FF;
}

void copyFrame(void* destination, const void* source, size_t blockCount) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < blockCount; ++i) {
    uint64_t block;
    std::memcpy(&block, from + i * 8, 8);
    std::memcpy(to + i * 8, &block, 8);
  }
}

void copyFrameAtPitch(void* surface, long pitch, const FrameBuffer& frame) {
  constexpr long kRowBytes = kWidth * 4;
  if (pitch == kRowBytes) {
    copyFrame(surface, frame.pixel, kFrameBytes / 8);
    return;
  }
  // Rows that the driver pads apart are copied one at a time.
  auto* row = static_cast<unsigned char*>(surface);
  for (int y = 0; y < kHeight; ++y, row += pitch) copyFrame(row, frame.pixel + y * kWidth, kRowBytes / 8);
}
