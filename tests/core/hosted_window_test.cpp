// What the Linux port decides without a display when it shows the saver in
// a window of any size: the frame scaled into 32-bit pixels at a row pitch
// (both of its ways of showing it), the picture and the black bars of a
// window, what a new size of the window asks for, and the refresh rate that
// paces the frames.
#include "screen/hosted_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "screen/frame_scaling.h"
#include "sim/grid.h"

std::ostream& operator<<(std::ostream& out, const ScreenRect& box) {
  return out << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
}

namespace {

// A frame whose every pixel tells where it came from: column in the low 16
// bits, row above.
const FrameBuffer& numberedFrame() {
  static std::unique_ptr<FrameBuffer> frame = [] {
    auto made = std::make_unique<FrameBuffer>();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) made->pixel[y * kWidth + x] = static_cast<Pixel>(y << 16 | x);
    return made;
  }();
  return *frame;
}
int columnOf(uint32_t pixel) { return static_cast<int>(pixel & 0xFFFF); }
int rowOf(uint32_t pixel) { return static_cast<int>(pixel >> 16); }

constexpr uint8_t kUntouched = 0xA5;

// The scaled picture in a buffer whose rows are `pitch` bytes apart, with
// room on every side that the scaler must leave alone.
struct ScaledPicture {
  int width, height;
  ptrdiff_t pitch;
  std::vector<uint8_t> memory;
  static constexpr ptrdiff_t kMargin = 64;

  ScaledPicture(int w, int h, ptrdiff_t rowPadding)
      : width(w),
        height(h),
        pitch(w * 4 + rowPadding),
        memory(static_cast<size_t>(pitch * h + 2 * kMargin), kUntouched) {
    auto scaler = std::make_unique<FrameScaler>();
    EXPECT_TRUE(prepareScaler(*scaler, w, h));
    scaleFrame(*scaler, numberedFrame(), memory.data() + kMargin, pitch);
  }
  uint32_t pixel(int x, int y) const {
    uint32_t value;
    std::memcpy(&value, memory.data() + kMargin + y * pitch + x * 4, 4);
    return value;
  }
  // Every byte outside the picture's pixels: margins and row padding.
  bool onlyThePictureWritten() const {
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(memory.size()); ++i) {
      ptrdiff_t offset = i - kMargin;
      bool inPicture = offset >= 0 && offset < pitch * height && offset % pitch < width * 4;
      if (!inPicture && memory[static_cast<size_t>(i)] != kUntouched) return false;
    }
    return true;
  }
};

struct ScaleCase {
  int width, height;
  ptrdiff_t rowPadding;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.width << "x" << c.height << " +" << c.rowPadding; }

class FrameScalingTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(FrameScalingTest, WritesOnlyThePictureRowsAPitchApart) {
  ScaledPicture picture(GetParam().width, GetParam().height, GetParam().rowPadding);
  EXPECT_TRUE(picture.onlyThePictureWritten());
}

TEST_P(FrameScalingTest, ShowsTheWholeFrameInOrderFromCornerToCorner) {
  const ScaleCase& size = GetParam();
  ScaledPicture picture(size.width, size.height, size.rowPadding);
  EXPECT_EQ(picture.pixel(0, 0), 0u);
  for (int y = 0; y < size.height; ++y) {
    int previousColumn = -1;
    for (int x = 0; x < size.width; ++x) {
      uint32_t pixel = picture.pixel(x, y);
      ASSERT_EQ(rowOf(pixel), rowOf(picture.pixel(0, y))) << "row " << y << " mixes frame rows";
      ASSERT_GE(columnOf(pixel), previousColumn) << x << "," << y;
      // Nearest neighbour: each picture column stands for 512 / width frame columns.
      ASSERT_EQ(columnOf(pixel), static_cast<int64_t>(x) * kWidth / size.width) << x << "," << y;
      previousColumn = columnOf(pixel);
    }
    ASSERT_EQ(rowOf(picture.pixel(0, y)), static_cast<int64_t>(y) * kHeight / size.height) << y;
  }
  // At the frame's size or larger, no column or row of it is left out.
  if (size.width >= kWidth) {
    EXPECT_EQ(columnOf(picture.pixel(size.width - 1, 0)), kWidth - 1);
  }
  if (size.height >= kHeight) {
    EXPECT_EQ(rowOf(picture.pixel(0, size.height - 1)), kHeight - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameScalingTest,
                         testing::Values(ScaleCase{512, 384, 0}, ScaleCase{1024, 768, 0}, ScaleCase{1440, 1080, 64},
                                         ScaleCase{160, 120, 12}, ScaleCase{133, 100, 4}, ScaleCase{700, 385, 0},
                                         ScaleCase{1, 1, 0}, ScaleCase{3, 2, 20}));

TEST(FrameScaling, AnEmptyPictureWritesNothing) {
  for (auto [width, height] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{0, 0}}) {
    ScaledPicture picture(width, height, 8);
    EXPECT_TRUE(std::all_of(picture.memory.begin(), picture.memory.end(), [](uint8_t b) { return b == kUntouched; }))
        << width << "x" << height;
  }
}

TEST(FrameScaling, TwiceTheSizeShowsEachFramePixelAsABlockOfFour) {
  ScaledPicture picture(1024, 768, 0);
  const FrameBuffer& frame = numberedFrame();
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(picture.pixel(x, y), frame.pixel[(y / 2) * kWidth + x / 2]);
}

TEST(FrameScaling, AtTheFrameSizeItIsACopy) {
  ScaledPicture picture(kWidth, kHeight, 0);
  EXPECT_EQ(std::memcmp(picture.memory.data() + ScaledPicture::kMargin, numberedFrame().pixel, kFrameBytes), 0);
}

TEST(FrameScaling, SizesBeyondXsDrawNothing) {
  auto scaler = std::make_unique<FrameScaler>();
  for (auto [width, height] :
       {std::pair{kMaxScaledSide + 1, 10}, std::pair{10, kMaxScaledSide + 1}, std::pair{-1, 10}, std::pair{10, -1}}) {
    EXPECT_FALSE(prepareScaler(*scaler, width, height)) << width << "x" << height;
    EXPECT_EQ(scaler->width, 0);
    uint8_t untouched = kUntouched;
    scaleFrame(*scaler, numberedFrame(), &untouched, 4);
    EXPECT_EQ(untouched, kUntouched);
  }
  EXPECT_TRUE(prepareScaler(*scaler, kMaxScaledSide, 1));
  EXPECT_EQ(scaler->sourceColumn[kMaxScaledSide - 1], kWidth - 1);
}

// What every presenter that scales on the CPU does with a target: the
// picture at the letterbox (or over the whole of a target that holds it
// alone), every other byte of the target left as it was, the picture's
// rectangle said; a target other than the one laid out for, smaller, gets
// nothing.
TEST(ScaledFrame, DrawsThePictureAtTheLetterboxAndLeavesTheBars) {
  struct Case {
    int layoutWidth, layoutHeight;
    bool whole;
    bool laidOut;
    int targetWidth, targetHeight;
    ScreenRect changed;
  } cases[] = {
      {640, 480, false, true, 640, 480, {0, 0, 640, 480}},
      {1920, 1080, false, true, 1920, 1080, {240, 0, 1440, 1080}},
      {600, 800, false, true, 600, 800, {0, 175, 600, 450}},
      {101, 50, true, true, 101, 50, {0, 0, 101, 50}},
      {1920, 1080, false, true, 1919, 1080, {}},
      {0, 0, false, false, 16, 16, {}},
      {kMaxScaledSide + 1, 10, true, false, 64, 10, {}},
  };
  for (const Case& c : cases) {
    ScaledFrame scaled;
    EXPECT_EQ(scaled.layOut(c.layoutWidth, c.layoutHeight, c.whole), c.laidOut) << c.layoutWidth;
    ptrdiff_t pitch = ptrdiff_t{c.targetWidth} * 4 + 8;
    std::vector<uint8_t> memory(static_cast<size_t>(pitch * c.targetHeight), kUntouched);
    ScreenRect changed = scaled.draw(numberedFrame(), {memory.data(), pitch, c.targetWidth, c.targetHeight});
    EXPECT_EQ(changed, c.changed) << c.layoutWidth << "x" << c.layoutHeight;
    for (int y = 0; y < c.targetHeight; ++y) {
      for (int x = 0; x < c.targetWidth; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, memory.data() + y * pitch + x * 4, 4);
        if (!changed.contains(x, y)) {
          ASSERT_EQ(pixel, 0xA5A5A5A5u) << "written outside the picture at " << x << "," << y;
        } else {
          ASSERT_EQ(columnOf(pixel), (x - changed.x) * kWidth / changed.width) << x << "," << y;
          ASSERT_EQ(rowOf(pixel), (y - changed.y) * kHeight / changed.height) << x << "," << y;
        }
      }
    }
    // The padding after each row is the target's too.
    for (int y = 0; y < c.targetHeight; ++y)
      ASSERT_EQ(memory[static_cast<size_t>(y * pitch + c.targetWidth * 4)], kUntouched) << y;
  }
}

struct LayoutCase {
  int width, height;
  ScreenRect picture;
  int barCount;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class WindowLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayoutTest, PictureKeepsItsShapeAndBarsCoverTheRestOnce) {
  const LayoutCase& window = GetParam();
  WindowLayout layout = layOutWindow(window.width, window.height);
  EXPECT_EQ(layout.picture, window.picture);
  EXPECT_EQ(layout.barCount, window.barCount);
  // Every pixel of the window is covered once: by the picture or by a bar.
  std::vector<int> covered(static_cast<size_t>(window.width) * window.height, 0);
  auto cover = [&](const ScreenRect& box) {
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, window.width);
    EXPECT_LE(box.y + box.height, window.height);
    for (int y = box.y; y < box.y + box.height; ++y)
      for (int x = box.x; x < box.x + box.width; ++x) covered[static_cast<size_t>(y) * window.width + x] += 1;
  };
  cover(layout.picture);
  for (int i = 0; i < layout.barCount; ++i) {
    EXPECT_GT(layout.bars[i].width, 0);
    EXPECT_GT(layout.bars[i].height, 0);
    cover(layout.bars[i]);
  }
  for (size_t i = 0; i < covered.size(); ++i)
    ASSERT_EQ(covered[i], 1) << "pixel " << i % window.width << "," << i / window.width;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowLayoutTest,
    testing::Values(LayoutCase{160, 120, {0, 0, 160, 120}, 0},        // a preview of the frame's shape
                    LayoutCase{1920, 1080, {240, 0, 1440, 1080}, 2},  // a wide screen: bars left and right
                    LayoutCase{300, 100, {83, 0, 133, 100}, 2},       // a preview made wider
                    LayoutCase{100, 300, {0, 112, 100, 75}, 2},       // bars above and below
                    LayoutCase{1280, 1024, {0, 32, 1280, 960}, 2},
                    LayoutCase{1000, 1, {499, 0, 1, 1}, 2},  // one row high: one pixel of picture
                    LayoutCase{1, 1, {0, 0, 1, 0}, 1},       // too small for a row: all bar
                    LayoutCase{2, 1, {0, 0, 1, 1}, 1}, LayoutCase{0, 0, {0, 0, 0, 0}, 0}));

// A window larger than any screen (X allows 32767 x 32767) shows the
// picture at most 8192 x 6144, centred, with bars around it; others as
// before. Checked by area, as these windows are too large to count pixel
// by pixel.
TEST(WindowLayout, AHugeWindowShowsABoundedPictureInItsMiddle) {
  struct Case {
    int width, height;
    ScreenRect picture;
  } cases[] = {
      {32767, 32767, {12287, 13311, 8192, 6144}}, {8192, 6144, {0, 0, 8192, 6144}},
      {8193, 6146, {0, 1, 8192, 6144}},           {32767, 1080, {15663, 0, 1440, 1080}},
      {1080, 32767, {0, 15978, 1080, 810}},       {7680, 4320, {960, 0, 5760, 4320}},
      {20000, 20000, {5904, 6928, 8192, 6144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    WindowLayout layout = layOutWindow(c.width, c.height);
    EXPECT_EQ(layout.picture, c.picture);
    int64_t area = int64_t{layout.picture.width} * layout.picture.height;
    for (int i = 0; i < layout.barCount; ++i) {
      const ScreenRect& bar = layout.bars[i];
      area += int64_t{bar.width} * bar.height;
      EXPECT_TRUE(bar.x >= 0 && bar.y >= 0 && bar.x + bar.width <= c.width && bar.y + bar.height <= c.height);
      auto apart = [](const ScreenRect& a, const ScreenRect& b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      };
      EXPECT_TRUE(apart(bar, layout.picture)) << bar;
      for (int j = 0; j < i; ++j) EXPECT_TRUE(apart(bar, layout.bars[j])) << bar;
    }
    EXPECT_EQ(area, int64_t{c.width} * c.height);
  }
}

struct ResizeCase {
  int widthBefore, heightBefore, widthAfter, heightAfter;
  ResizeAction action;
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
  *out << c.widthBefore << "x" << c.heightBefore << " -> " << c.widthAfter << "x" << c.heightAfter;
}

class ResizeTest : public testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeTest, RemakesTheImageOnlyWhenThePictureChangesSize) {
  const ResizeCase& resize = GetParam();
  // 0 x 0 before: the opening, when nothing has been laid out yet.
  WindowLayout before =
      resize.widthBefore == 0 ? WindowLayout{} : layOutWindow(resize.widthBefore, resize.heightBefore);
  EXPECT_EQ(actOnResize(before, layOutWindow(resize.widthAfter, resize.heightAfter)), resize.action);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeTest,
    testing::Values(ResizeCase{0, 0, 160, 120, ResizeAction::remakeImage},
                    ResizeCase{0, 0, 1, 1, ResizeAction::remakeImage},      // an empty picture: no image to make
                    ResizeCase{160, 120, 160, 120, ResizeAction::nothing},  // moved, or told the same size again
                    ResizeCase{160, 120, 320, 240, ResizeAction::remakeImage},
                    ResizeCase{1920, 1080, 2000, 1080, ResizeAction::repaintBars},  // same height: picture moves
                    ResizeCase{1920, 1080, 1920, 1200, ResizeAction::remakeImage},
                    ResizeCase{160, 120, 161, 120, ResizeAction::repaintBars},  // a one-pixel bar appears
                    ResizeCase{161, 120, 160, 120, ResizeAction::repaintBars},
                    ResizeCase{1, 1, 1, 2, ResizeAction::repaintBars},  // still too small, the bar grows
                    ResizeCase{1, 1, 2, 1, ResizeAction::remakeImage}));

struct ModeCase {
  uint64_t dotClock;
  uint32_t horizontalTotal, verticalTotal;
  bool interlaced, doubleScan;
  int rate;
};

class ModeRefreshRateTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeRefreshRateTest, WholeHertzOfTheMode) {
  const ModeCase& mode = GetParam();
  EXPECT_EQ(modeRefreshRate(mode.dotClock, mode.horizontalTotal, mode.verticalTotal, mode.interlaced, mode.doubleScan),
            mode.rate)
      << mode.dotClock << " Hz over " << mode.horizontalTotal << " x " << mode.verticalTotal;
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeRefreshRateTest,
                         testing::Values(ModeCase{148500000, 2200, 1125, false, false, 60},  // 1920 x 1080
                                         ModeCase{148351648, 2200, 1125, false, false, 60},  // 59.94 Hz
                                         ModeCase{25175000, 800, 525, false, false, 60},     // 640 x 480
                                         ModeCase{586590000, 2720, 1497, false, false, 144},
                                         ModeCase{74250000, 2200, 1125, true, false, 60},  // 1080i: 60 fields
                                         ModeCase{12587500, 400, 262, false, true, 60},    // each line twice
                                         ModeCase{0, 2200, 1125, false, false, 0},         // Xvfb's modes
                                         ModeCase{148500000, 0, 1125, false, false, 0},
                                         ModeCase{148500000, 2200, 0, false, false, 0}));

TEST(RefreshRateAt, TheMonitorUnderTheWindowsCentre) {
  const MonitorRate monitors[] = {{{0, 0, 1920, 1080}, 60}, {{1920, 0, 2560, 1440}, 144}, {{0, 0, 1920, 1080}, 75}};
  struct {
    int x, y, rate;
  } cases[] = {{960, 540, 60},  {0, 0, 60},   {1919, 1079, 60}, {1920, 0, 144}, {4479, 1439, 144},
               {1919, 1080, 0}, {4480, 0, 0}, {-1, 0, 0},       {0, -1, 0},     {3000, 1200, 144}};
  for (const auto& c : cases) EXPECT_EQ(refreshRateAt(monitors, 3, c.x, c.y), c.rate) << c.x << "," << c.y;
  EXPECT_EQ(refreshRateAt(monitors, 0, 0, 0), 0);
}

}  // namespace
