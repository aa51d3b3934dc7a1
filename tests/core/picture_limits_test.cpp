// What a picture of the user's may be before it is decoded, shared by the
// Linux decoder and the web page: the file's size, the declared size at the
// edges of each limit (and far beyond them, where a product would
// overflow), and the line that refuses a file.
#include "screen/picture_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace {

constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();

TEST(PictureLimitsTest, FileSize) {
  const struct {
    int64_t bytes;
    const char* says;  // empty when the file may be read
  } cases[] = {
      {0, "the file is empty"},
      {1, ""},
      {kMostUserPictureFileBytes, ""},
      {kMostUserPictureFileBytes + 1, "the file has more than 1073741824 bytes"},
      {kHuge, "the file has more than 1073741824 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(userPictureFileRefusal(c.bytes), c.says) << c.bytes << " bytes";
}

struct SizeCase {
  int64_t width, height;
  const char* says;  // empty when the image may be decoded
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class PictureSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSizeTest, RefusedWithItsReason) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(userPictureSizeRefusal(c.width, c.height), c.says);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureSizeTest,
    testing::Values(
        SizeCase{1, 1, ""}, SizeCase{512, 384, ""}, SizeCase{0, 384, "the image declares 0 x 384 pixels"},
        SizeCase{512, -1, "the image declares 512 x -1 pixels"},
        // Exactly 2^27 pixels, and one row more.
        SizeCase{16384, 8192, ""},
        SizeCase{16384, 8193, "the image has 16384 x 8193 pixels, more than 134217728 in all"},
        SizeCase{kHuge, kHuge,
                 "the image has 9223372036854775807 x 9223372036854775807 pixels, more than 134217728 in all"},
        SizeCase{kHuge, 1, "the image has 9223372036854775807 x 1 pixels, more than 134217728 in all"},
        // 64 to 1 either way is taken; one pixel more is too thin.
        SizeCase{6400, 100, ""}, SizeCase{100, 6400, ""},
        SizeCase{6401, 100, "the image has 6401 x 100 pixels, too thin to cover the screen (more than 64 to 1)"},
        SizeCase{100, 6401, "the image has 100 x 6401 pixels, too thin to cover the screen (more than 64 to 1)"}));

TEST(PictureLimitsTest, RefusalIsOneLineNamingTheFile) {
  EXPECT_EQ(userPictureRefusal("holiday.png", "the file is empty"),
            "cannot use image 'holiday.png': the file is empty");
  // A name or a reason from outside may hold control characters.
  EXPECT_EQ(userPictureRefusal("a\tb\n.png", "bad\rbytes"), "cannot use image 'a\\tb\\n.png': bad\\rbytes");
}

}  // namespace
