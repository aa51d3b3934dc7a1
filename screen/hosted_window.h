// The display-free decisions of the saver in another program's window:
// where the picture and the black bars stand in a window of any size, what
// a change of that size asks of the presentation, and which refresh rate
// paces the frames. The Xlib host acts on them.
#pragma once

#include <cstdint>

#include "screen/letterbox.h"
#include "screen/monitor_layout.h"

// The largest picture drawn, larger than the picture on any screen made (an
// 8K one shows it 5760 x 4320): a window beyond it (X allows 32767 x 32767)
// shows the picture at this size, centred, so that its image never takes
// gigabytes nor a frame seconds.
constexpr int kMostPictureWidth = 8192;
constexpr int kMostPictureHeight = kMostPictureWidth / 4 * 3;

struct WindowLayout {
  // The frame, fitted with its 4:3 shape kept and no larger than the above,
  // centred; 0 wide or high in a window too small for one row of it, and
  // then nothing is drawn there.
  ScreenRect picture;
  // The rest of the window, painted black: barCount rectangles, none empty.
  ScreenRect bars[4];
  int barCount;
};

WindowLayout layOutWindow(int width, int height);

enum class ResizeAction : uint8_t {
  nothing,      // picture and bars stand where they stood
  repaintBars,  // the picture keeps its size (at another place, or with other bars): the image is kept
  remakeImage,  // the picture's size changed: a new image, and the bars
};

ResizeAction actOnResize(const WindowLayout& before, const WindowLayout& after);

// The refresh rate in whole Hz of a display mode with this pixel clock and
// these total sizes, as RandR describes a mode; 0 when it cannot be told.
int modeRefreshRate(uint64_t dotClock, uint32_t horizontalTotal, uint32_t verticalTotal, bool interlaced,
                    bool doubleScan);

// A part of the screen shown by one monitor, and that monitor's rate.
struct MonitorRate {
  ScreenRect area;
  int refreshRate;
};

// The rate of the first monitor that shows the point (x, y), the window's
// centre; 0 when none does. A port reads at most kMostMonitors of them, as
// many as a desk lays out.
int refreshRateAt(const MonitorRate* monitors, int count, int x, int y);
