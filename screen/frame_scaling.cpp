/*
 * Scales the frame by nearest neighbour into a target's 32-bit pixels. layOut fixes the picture's
 * rectangle and has prepareScaler tabulate the source columns; draw then uses both for each frame,
 * so layOut must come first and again whenever the target's size changes.
 */
#include "screen/frame_scaling.h"

#include <cstring>

bool prepareScaler(FrameScaler& scaler, int width, int height) {
  if (width < 0 || height < 0 || width > kMaxScaledSide || height > kMaxScaledSide) {
    scaler.width = scaler.height = 0;
    return false;
  }
  scaler.width = width;
  scaler.height = height;
  // At width 1440, column 3 shows 3 * 512 / 1440 = 1 and the last, 1439, shows 511, so no index
  // passes the frame's edge. Width 0 never reaches the division.
  for (int x = 0; x < width; ++x)
    scaler.sourceColumn[x] = static_cast<uint16_t>(static_cast<int64_t>(x) * kWidth / width);
  return true;
}

void scaleFrame(const FrameScaler& scaler, const FrameBuffer& frame, uint8_t* pixels, ptrdiff_t pitch) {
  if (scaler.width == 0) return;
  // Scaled up, neighbouring rows show the same frame row: copy the one
  // already made.
  int previousRow = -1;
  const uint32_t* previousLine = nullptr;
  for (int y = 0; y < scaler.height; ++y) {
    int row = static_cast<int>(static_cast<int64_t>(y) * kHeight / scaler.height);
    auto* line = reinterpret_cast<uint32_t*>(pixels + y * pitch);
    if (row == previousRow) {
      std::memcpy(line, previousLine, static_cast<size_t>(scaler.width) * 4);
    } else {
      const Pixel* source = frame.pixel + row * kWidth;
      for (int x = 0; x < scaler.width; ++x) line[x] = source[scaler.sourceColumn[x]];
    }
    previousRow = row;
    previousLine = line;
  }
}

bool ScaledFrame::layOut(int width, int height, bool wholeTargetIsPicture) {
  targetWidth = width;
  targetHeight = height;
  box = wholeTargetIsPicture ? ScreenRect{0, 0, width, height} : fitFrame(width, height);
  // The sides are tested first because prepareScaler accepts 0: a 1 x 1 target fits a picture 1
  // wide and 0 high.
  if (box.width > 0 && box.height > 0 && prepareScaler(scaler, box.width, box.height)) return true;
  prepareScaler(scaler, 0, 0);
  box = {};
  return false;
}

ScreenRect ScaledFrame::draw(const FrameBuffer& frame, const PixelTarget& target) const {
  // A larger target is accepted, with the picture still where the layout put it.
  if (scaler.width == 0 || target.pixels == nullptr || target.width < targetWidth || target.height < targetHeight)
    return {};
  scaleFrame(scaler, frame, target.pixels + box.y * target.pitch + ptrdiff_t{box.x} * 4, target.pitch);
  return box;
}
