// Where the frame stands on a screen of another size, and how positions on
// the screen map back to the frame: the ports that scale the frame share it.
#include "screen/letterbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "sim/grid.h"

namespace {

struct ScreenCase {
  int width, height;
  ScreenRect box;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class LetterboxTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(LetterboxTest, FrameKeepsItsShapeCentredWithBars) {
  const ScreenCase& screen = GetParam();
  ScreenRect box = fitFrame(screen.width, screen.height);
  EXPECT_EQ(box.x, screen.box.x);
  EXPECT_EQ(box.y, screen.box.y);
  EXPECT_EQ(box.width, screen.box.width);
  EXPECT_EQ(box.height, screen.box.height);
}

TEST_P(LetterboxTest, PointerMapsBackToTheFramePixelShownThere) {
  ScreenRect box = fitFrame(GetParam().width, GetParam().height);
  // The pixel just outside each edge of the picture lies outside the frame,
  // negative ones included.
  EXPECT_EQ(screenToFrame(box.x - 1, box.x, box.width, kWidth), -1);
  EXPECT_EQ(screenToFrame(box.x, box.x, box.width, kWidth), 0);
  EXPECT_EQ(screenToFrame(box.x + box.width - 1, box.x, box.width, kWidth), kWidth - 1);
  EXPECT_EQ(screenToFrame(box.x + box.width, box.x, box.width, kWidth), kWidth);
  EXPECT_EQ(screenToFrame(box.y - 1, box.y, box.height, kHeight), -1);
  EXPECT_EQ(screenToFrame(box.y + box.height - 1, box.y, box.height, kHeight), kHeight - 1);
  // The pointer placed on the frame's centre reads as the centre.
  for (int x = 0; x < kWidth; ++x)
    ASSERT_EQ(screenToFrame(frameToScreen(x, box.x, box.width, kWidth), box.x, box.width, kWidth), x);
  for (int y = 0; y < kHeight; ++y)
    ASSERT_EQ(screenToFrame(frameToScreen(y, box.y, box.height, kHeight), box.y, box.height, kHeight), y);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LetterboxTest,
    testing::Values(ScreenCase{1024, 768, {0, 0, 1024, 768}}, ScreenCase{1920, 1080, {240, 0, 1440, 1080}},
                    ScreenCase{1280, 1024, {0, 32, 1280, 960}}, ScreenCase{2560, 1440, {320, 0, 1920, 1440}},
                    ScreenCase{1366, 768, {171, 0, 1024, 768}}, ScreenCase{1280, 768, {128, 0, 1024, 768}},
                    ScreenCase{512, 384, {0, 0, 512, 384}}));

TEST(LetterboxTest, FarOutsideStillMapsBelowZero) {
  ScreenRect box = fitFrame(1920, 1080);
  EXPECT_EQ(screenToFrame(0, box.x, box.width, kWidth), -86);  // floor(-240 * 512 / 1440)
  EXPECT_EQ(static_cast<uint16_t>(screenToFrame(0, box.x, box.width, kWidth)), 0xFFAA);
}

// A rectangle holds its left and top edges, not its right and bottom ones,
// and no point without pixels; its far edges are summed without wrapping.
TEST(ScreenRectTest, ContainsItsPixelsOnly) {
  constexpr int32_t kMost = INT32_MAX;
  const struct {
    ScreenRect rect;
    int64_t x, y;
    bool inside;
  } cases[] = {
      {{-10, 20, 30, 40}, -10, 20, true},
      {{-10, 20, 30, 40}, 19, 59, true},
      {{-10, 20, 30, 40}, 20, 59, false},
      {{-10, 20, 30, 40}, 19, 60, false},
      {{-10, 20, 30, 40}, -11, 30, false},
      {{-10, 20, 30, 40}, 0, 19, false},
      {{5, 5, 0, 10}, 5, 5, false},
      {{5, 5, 10, -1}, 5, 5, false},
      {{kMost - 1, kMost - 1, kMost, kMost}, kMost, kMost, true},
      {{kMost - 1, 0, kMost, 1}, int64_t{kMost} + 5, 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.rect.contains(c.x, c.y), c.inside)
        << c.x << "," << c.y << " in " << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
}

}  // namespace
