// The display mode left alone, where the display refuses 512 x 384 (since
// Windows 8 DirectDraw switches only to the modes the driver lists, and
// many lists end at 640 x 480): the saver window over every monitor, on top
// of everything, the frame (computed once) scaled by GDI onto each monitor
// with black bars (windowed_frame.h), all in one refresh, the cursor on the
// centre of the primary monitor's frame, where mouse positions are read.
// The sizes are the monitors' real pixels: the program's manifest declares
// it aware of the screen's DPI. The clock waits for the vertical blank
// through DirectDraw at the normal cooperative level where it can, and the
// loop steps about 60 times a second whatever the desktop's rate.
#pragma once

#include <windows.h>
// windows.h first: ddraw.h needs its types.
#include <ddraw.h>

#include "ports/win32/saver_window.h"
#include "ports/win32/win32_clock.h"
#include "screen/monitor_layout.h"
#include "shell/platform.h"

class GdiDisplay final : public SaverDisplay {
 public:
  explicit GdiDisplay(Win32SaverWindow& window) : saverWindow(window) {}
  bool open() override;
  FrameClock& clock() override { return win32Clock; }
  int refreshRate() override { return desktopRate; }
  void present(const FrameBuffer& frame) override;
  void pumpEvents(SaverEvents& events) override;
  void close() override;

 private:
  // The frame whose coordinates mouse positions are read in; without a
  // monitor, one at 1x from the window's corner.
  ScreenRect pointerFrame() const;
  void coverEveryMonitor();

  Win32SaverWindow& saverWindow;
  HWND window = nullptr;
  IDirectDraw* directDraw = nullptr;  // at the normal cooperative level, or null
  MonitorLayout monitors = {};
  // After open and after each WM_PAINT the bars are not painted.
  bool barsShown = false;
  Win32Clock win32Clock;
  int desktopRate = 0;
};
