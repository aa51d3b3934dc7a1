// The copy of a frame onto the screen surface, at the pitch DirectDraw gives
// for 512 x 384 x 32 and at a padded one, and the surface formats it may go
// to as it is.
#include "ports/win32/frame_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

constexpr uint8_t kUntouched = 0xAB;

class CopyFrameAtPitchTest : public ::testing::TestWithParam<long> {
 protected:
  void SetUp() override {
    // Every pixel different, so a shifted or missing row shows.
    for (int i = 0; i < kCellCount; ++i) frame.pixel[i] = static_cast<Pixel>(i * 2654435761u);
  }
  FrameBuffer frame;
};

TEST_P(CopyFrameAtPitchTest, EveryPixelLandsAtItsScreenPositionAndNothingElseIsWritten) {
  long pitch = GetParam();
  // One row of slack behind the surface catches a copy that runs long.
  std::vector<uint8_t> surface(static_cast<size_t>(pitch) * (kHeight + 1), kUntouched);
  copyFrameAtPitch(surface.data(), pitch, frame);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = surface.data() + static_cast<size_t>(y) * pitch;
    ASSERT_EQ(0, std::memcmp(row, frame.pixel + y * kWidth, kWidth * 4)) << "row " << y;
    for (long x = kWidth * 4; x < pitch; ++x) ASSERT_EQ(kUntouched, row[x]) << "padding of row " << y;
  }
  for (long x = 0; x < pitch; ++x) ASSERT_EQ(kUntouched, surface[static_cast<size_t>(pitch) * kHeight + x]);
}

INSTANTIATE_TEST_SUITE_P(Pitches, CopyFrameAtPitchTest, ::testing::Values(2048L, 2048L + 64, 4096L));

TEST(CopyFrameTest, CopiesExactlyTheGivenBlocks) {
  std::vector<uint8_t> source(64), destination(72, kUntouched);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
  copyFrame(destination.data(), source.data(), 8);
  EXPECT_EQ(0, std::memcmp(destination.data(), source.data(), 64));
  for (size_t i = 64; i < destination.size(); ++i) EXPECT_EQ(kUntouched, destination[i]);
}

struct SurfaceFormat {
  const char* name;
  DWORD flags;
  DWORD bits;
  DWORD red, green, blue, alpha;
  bool holdsFrame;
};

// The first is what Wine's DirectDraw gives in 512 x 384 x 32; the 16- and
// 8-bit ones it gives on X servers of those depths, where the 16-bit one at
// 1,024 x 768 has the frame's pitch of 2,048.
const SurfaceFormat kSurfaceFormats[] = {
    {"xrgb32", DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, true},
    {"argb32", DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, true},
    {"xbgr32", DDPF_RGB, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0, false},
    {"rgb24", DDPF_RGB, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, false},
    {"rgb565", DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0, false},
    {"palette8", DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0, false},
    {"not_rgb", 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, false},
};

// ctest's names show the format's name rather than its bytes.
void PrintTo(const SurfaceFormat& format, std::ostream* out) { *out << format.name; }

class SurfaceFormatTest : public ::testing::TestWithParam<SurfaceFormat> {};

TEST_P(SurfaceFormatTest, OnlyThirtyTwoBitRgbInTheFramesOrderHoldsItsPixels) {
  const SurfaceFormat& f = GetParam();
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = f.flags;
  format.dwRGBBitCount = f.bits;
  format.dwRBitMask = f.red;
  format.dwGBitMask = f.green;
  format.dwBBitMask = f.blue;
  format.dwRGBAlphaBitMask = f.alpha;
  EXPECT_EQ(f.holdsFrame, holdsFramePixels(format));
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceFormatTest, ::testing::ValuesIn(kSurfaceFormats),
                         [](const ::testing::TestParamInfo<SurfaceFormat>& info) { return info.param.name; });

}  // namespace
