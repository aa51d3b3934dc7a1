// The crop that makes a picture of the user's cover the frame, shared by the
// Linux decoder and the web page: the scale, the whole-pixel offsets into
// the scaled image, and the same crop as a rectangle of the image itself.
#include "screen/picture_cover.h"

#include <gtest/gtest.h>

#include <ostream>

#include "sim/grid.h"

namespace {

struct CoverCase {
  int64_t width, height;
  double scale, left, top;
};

void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class PictureCoverTest : public testing::TestWithParam<CoverCase> {};

TEST_P(PictureCoverTest, ScalesOneSideExactlyAndCropsTheMiddleInWholePixels) {
  const CoverCase& c = GetParam();
  PictureCover cover = pictureCover(c.width, c.height);
  EXPECT_DOUBLE_EQ(cover.scale, c.scale);
  EXPECT_EQ(cover.left, c.left);
  EXPECT_EQ(cover.top, c.top);
}

// The source rectangle lies inside the image, has the frame's shape, and
// covers the frame once scaled, starting where the crop does.
TEST_P(PictureCoverTest, SourceRectangleIsTheCropInTheImage) {
  const CoverCase& c = GetParam();
  PictureCover cover = pictureCover(c.width, c.height);
  PictureSource source = pictureSource(cover);
  EXPECT_GE(source.x, 0);
  EXPECT_GE(source.y, 0);
  EXPECT_LE(source.x + source.width, static_cast<double>(c.width) * (1 + 1e-12));
  EXPECT_LE(source.y + source.height, static_cast<double>(c.height) * (1 + 1e-12));
  EXPECT_NEAR(source.width * cover.scale, kWidth, 1e-9);
  EXPECT_NEAR(source.height * cover.scale, kHeight, 1e-9);
  EXPECT_NEAR(source.x * cover.scale, cover.left, 1e-9);
  EXPECT_NEAR(source.y * cover.scale, cover.top, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureCoverTest,
                         testing::Values(
                             // The frame's own size and shape: copied as it is, or scaled whole.
                             CoverCase{512, 384, 1, 0, 0}, CoverCase{1024, 768, 0.5, 0, 0}, CoverCase{4, 3, 128, 0, 0},
                             // Wider: the height fits, the sides are cut; an odd spare pixel is
                             // rounded down (left 0 of 513).
                             CoverCase{1024, 384, 1, 256, 0}, CoverCase{513, 384, 1, 0, 0},
                             CoverCase{1920, 1080, 384.0 / 1080, 85, 0}, CoverCase{65536, 1024, 0.375, 12032, 0},
                             // Taller: the width fits, top and bottom are cut.
                             CoverCase{512, 1000, 1, 0, 308}, CoverCase{384, 512, 4.0 / 3, 0, 149},
                             CoverCase{3, 4, 512.0 / 3, 0, 149}, CoverCase{1080, 1920, 512.0 / 1080, 0, 263}));

}  // namespace
