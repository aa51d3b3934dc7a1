// The copy of a frame onto the screen surface, at the pitch DirectDraw gives
// for 512 x 384 x 32 and at a padded one.
#include "ports/win32/frame_copy.h"

#include <gtest/gtest.h>

#include <cstring>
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

}  // namespace
