// The display mode left alone, where the display refuses 512 x 384 (since
// Windows 8 DirectDraw switches only to the modes the driver lists, and
// many lists end at 640 x 480): the saver window over every monitor, on top
// of everything, the frame (computed once) scaled by GDI onto each monitor
// with black bars (windowed_frame.h), all in one refresh, the cursor on the
// centre of the primary monitor's frame, where mouse positions are read.
// The sizes are the monitors' real pixels: the program's manifest declares
// it aware of the screen's DPI. The pacer waits for the vertical blank
// through DirectDraw at the normal cooperative level where it can, at about
// 60 steps a second whatever the desktop's rate.
#pragma once

#include <windows.h>
// windows.h first: ddraw.h needs its types.
#include <ddraw.h>

#include <optional>

#include "ports/win32/saver_window.h"
#include "ports/win32/win32_clock.h"
#include "screen/monitor_layout.h"
#include "shell/platform.h"

class GdiDisplay final : public SaverDisplay, ScaledFrameWindow {
 public:
  explicit GdiDisplay(Win32SaverWindow& window) : saverWindow(window) {}
  bool open(SaverInput& input) override;
  Pacer& pacer() override { return *framePacer; }
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override { saverWindow.takeOneMessage(); }
  void close() override;

 private:
  // The frame whose coordinates mouse positions are read in; without a
  // monitor, one at 1x from the window's corner.
  ScreenRect pointerFrame() const override;
  void followMessage(UINT message) override;
  void coverEveryMonitor();

  Win32SaverWindow& saverWindow;
  HWND window = nullptr;
  IDirectDraw* directDraw = nullptr;  // at the normal cooperative level, or null
  MonitorLayout monitors = {};
  // After open and after each WM_PAINT the bars are not painted.
  bool barsShown = false;
  Win32Clock clock;
  std::optional<Pacer> framePacer;
};

// The first display, or the second where the first cannot open: a screen
// saver that shows nothing is worse than one shown without the mode switch.
class FallbackDisplay final : public SaverDisplay {
 public:
  FallbackDisplay(SaverDisplay& first, SaverDisplay& second) : first(first), second(second), active(&first) {}
  bool open(SaverInput& input) override;
  Pacer& pacer() override { return active->pacer(); }
  void present(const FrameBuffer& frame) override { active->present(frame); }
  void pumpEvents() override { active->pumpEvents(); }
  void close() override { active->close(); }

 private:
  SaverDisplay& first;
  SaverDisplay& second;
  SaverDisplay* active;
};
