// Mouse positions in the saver window turned into the frame coordinates that
// the input rules read, and the bars of the display without a mode switch.
#include "ports/win32/windowed_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "ports/win32/win32_events.h"

namespace {

struct PositionCase {
  ScreenRect box;
  int clientX, clientY;    // as Win32 packs them: signed 16-bit
  int32_t frameX, frameY;  // the frame pixel shown there; outside the frame off the picture
};

void PrintTo(const PositionCase& c, std::ostream* out) {
  *out << "client (" << c.clientX << ", " << c.clientY << ") in box at " << c.box.x << "," << c.box.y;
}

class ClientToFrameTest : public testing::TestWithParam<PositionCase> {};

TEST_P(ClientToFrameTest, LandsOnTheFramePixelShownThere) {
  const PositionCase& c = GetParam();
  LPARAM client = MAKELPARAM(static_cast<WORD>(c.clientX), static_cast<WORD>(c.clientY));
  FramePoint frame = framePositionOf(client, &c.box);
  EXPECT_EQ(frame.x, c.frameX);
  EXPECT_EQ(frame.y, c.frameY);
}

// A 1280 x 768 screen shows the frame at 2x from column 128; a second monitor
// of 1920 pixels left of the primary one moves the client origin by as much.
constexpr ScreenRect kWide{128, 0, 1024, 768};
constexpr ScreenRect kRightOfAnother{1920 + 128, 0, 1024, 768};

INSTANTIATE_TEST_SUITE_P(Positions, ClientToFrameTest,
                         testing::Values(
                             // The centre box, corner to corner, and just outside it.
                             PositionCase{kWide, 640, 384, 256, 192}, PositionCase{kWide, 636, 382, 254, 191},
                             PositionCase{kWide, 643, 387, 257, 193}, PositionCase{kWide, 635, 384, 253, 192},
                             PositionCase{kWide, 644, 388, 258, 194},
                             // The bars: left of the frame negative, right of it beyond 511.
                             PositionCase{kWide, 127, 0, -1, 0}, PositionCase{kWide, 0, 0, -64, 0},
                             PositionCase{kWide, 1152, 767, 512, 383}, PositionCase{kWide, 1279, 767, 575, 383},
                             // Left of the window while the mouse is captured.
                             PositionCase{kWide, -1, -1, -65, -1},
                             PositionCase{kRightOfAnother, 1920 + 640, 384, 256, 192},
                             PositionCase{kRightOfAnother, 100, 384, -974, 192},
                             // Far off a small frame.
                             PositionCase{{0, 0, 16, 12}, 32767, 32767, 1048544, 1048544}));

// In the 512 x 384 mode the client coordinates are the frame's, read
// unsigned: a negative one is far off.
TEST(ClientToFrameTest, InTheModeThePositionIsReadUnsigned) {
  FramePoint inMode = framePositionOf(MAKELPARAM(257, 191), nullptr);
  EXPECT_EQ(inMode.x, 257);
  EXPECT_EQ(inMode.y, 191);
  FramePoint negative = framePositionOf(MAKELPARAM(static_cast<WORD>(-1), static_cast<WORD>(-2)), nullptr);
  EXPECT_EQ(negative.x, 0xFFFF);
  EXPECT_EQ(negative.y, 0xFFFE);
}

// The bars of one monitor of a window over several: painted black inside
// that monitor's area around the frame's box, nothing outside the area and
// nothing inside the box. Painted into a white 32-bit DIB section.
TEST(PaintBarsTest, FillsOnlyTheMonitorsAreaAroundTheFrame) {
  constexpr int kCanvasWidth = 64, kCanvasHeight = 32;
  BITMAPINFO info = topDownBitmapInfo(kCanvasWidth, kCanvasHeight);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(canvas, nullptr);
  HGDIOBJ previous = SelectObject(dc, canvas);
  auto* pixels = static_cast<uint32_t*>(bits);
  std::fill(pixels, pixels + kCanvasWidth * kCanvasHeight, 0xFFFFFFu);

  // A monitor right of and below the window's corner, the frame with bars on
  // all four sides of it.
  const ScreenRect area{20, 4, 40, 24}, box{30, 10, 16, 12};
  EXPECT_TRUE(paintBars(dc, WindowedFrame{box, area}));
  GdiFlush();
  int wrong = 0;
  for (int y = 0; y < kCanvasHeight; ++y)
    for (int x = 0; x < kCanvasWidth; ++x) {
      uint32_t expected = area.contains(x, y) && !box.contains(x, y) ? 0u : 0xFFFFFFu;
      if ((pixels[y * kCanvasWidth + x] & 0xFFFFFFu) != expected && wrong++ < 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels[y * kCanvasWidth + x];
    }
  EXPECT_EQ(wrong, 0);
  SelectObject(dc, previous);
  DeleteObject(canvas);
  DeleteDC(dc);
}

}  // namespace
