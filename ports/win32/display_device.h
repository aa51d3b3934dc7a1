// The Win32 saver's displays. Both show the frame in the one saver window,
// made by whichever opens first: DirectDraw's exclusive full-screen mode at
// 512 x 384, or, where the display refuses that mode (since Windows 8
// DirectDraw switches only to the modes the driver lists, and many lists
// end at 640 x 480), the window over every monitor with each frame scaled by
// GDI onto each of them (ports/win32/windowed_frame.h). WinMain hands the
// saver run the first, falling back on the second. Both put the pointer on
// the frame's centre themselves and hold back the mouse moves that no hand
// made while the saver starts (run/pointer_start.h).
#pragma once

#include <windows.h>
// windows.h first: ddraw.h needs its types.
#include <ddraw.h>

#include "ports/win32/windowed_frame.h"
#include "run/monitor_layout.h"
#include "run/pacing.h"
#include "run/pointer_start.h"
#include "shell/platform.h"

class GdiDisplay;

// The saver window: a borderless popup made once, whose messages reach the
// shell's handler (after the GDI display, while it shows the frame, has
// mapped the mouse positions to the frame), but for the mouse moves that are
// not the user's while the saver starts.
class Win32SaverWindow {
 public:
  explicit Win32SaverWindow(HINSTANCE instance) : instance(instance) {}
  // The window, made on the first call; null when it cannot be made.
  ~Win32SaverWindow();
  // The window, made on the first call; null when it cannot be made. Its
  // messages go to handler from now on.
  HWND open(MessageHandler& handler, const char* title, int width, int height);
  // Its messages go to Win32's default procedure, once the display is closed.
  void detach() { handler = nullptr; }
  void showWindowed(GdiDisplay* display) { windowed = display; }
  // Puts the pointer on (x, y) of the screen. Until it has arrived there, or
  // moved a real distance from where it was, no mouse move reaches the
  // handler.
  void placePointer(int x, int y);

 private:
  static LRESULT CALLBACK entry(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Whether a WM_MOUSEMOVE of the window, lParam in its client coordinates,
  // is the user's.
  bool mouseMoveCounts(HWND ofWindow, LPARAM lParam);

  HINSTANCE instance;
  WNDCLASSA windowClass = {};
  HWND window = nullptr;
  bool made = false;
  MessageHandler* handler = nullptr;
  GdiDisplay* windowed = nullptr;
  PointerStart pointerStart = {};
};

// The wait for the refresh that the next step's frame is for: DirectDraw's
// waits for the vertical blank where there is an object to ask, then a
// sleep where they returned at once (Wine, some drivers), with the system's
// timer at 1 ms for the run.
class RefreshPacing {
 public:
  void start(StepPace pace, int refreshRate);
  int32_t wait(IDirectDraw* directDraw);
  void changeRate(int refreshRate) { changeRefreshRate(pacing, refreshRate); }
  void stop();

 private:
  FramePacing pacing = {};
  // Sleep's granularity is raised to a millisecond for the run; without it
  // a sleep lasts whole ticks of about 15.6 ms.
  bool timerPeriodSet = false;
};

// DirectDraw's exclusive full-screen mode and its primary surface, which
// frames are copied into.
class ExclusiveDisplay final : public DisplayDevice {
 public:
  explicit ExclusiveDisplay(Win32SaverWindow& window) : saverWindow(window) {}
  WindowHandle open(MessageHandler& handler, const char* title, int width, int height, int bitsPerPixel) override;
  int32_t waitForVerticalBlank() override { return pacing.wait(directDraw); }
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override {}
  void close() override;

 private:
  bool openExclusive(HWND window, int width, int height, int bitsPerPixel);

  Win32SaverWindow& saverWindow;
  void* surfaceMemory = nullptr;  // where the first lock found the surface's pixels
  IDirectDraw* directDraw = nullptr;
  DDSURFACEDESC primaryDesc = {};
  IDirectDrawSurface* primarySurface = nullptr;
  // The primary surface once open has succeeded; frames are copied to it.
  IDirectDrawSurface* visibleSurface = nullptr;
  RefreshPacing pacing;
};

// The display mode left alone: the saver window over every monitor, on top
// of everything, the frame (computed once) scaled by GDI onto each monitor
// with black bars, all in one refresh, the cursor on the centre of the
// primary monitor's frame, where mouse positions are read. The sizes are the
// monitors' real pixels: the program's manifest declares it aware of the
// screen's DPI. The loop waits for the vertical blank through DirectDraw at
// the normal cooperative level where it can.
class GdiDisplay final : public DisplayDevice {
 public:
  explicit GdiDisplay(Win32SaverWindow& window) : saverWindow(window) {}
  WindowHandle open(MessageHandler& handler, const char* title, int width, int height, int bitsPerPixel) override;
  int32_t waitForVerticalBlank() override { return pacing.wait(directDraw); }
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override {}
  void close() override;

  // What the window procedure needs of this display before the shell sees a
  // message: new monitors after a change of the desktop's mode, the bars
  // again after a repaint, and mouse positions in frame coordinates.
  LPARAM followMessage(UINT message, LPARAM lParam);

 private:
  void coverEveryMonitor();
  Letterbox pointerFrame() const;
  void placePointerOnTheFrame();

  Win32SaverWindow& saverWindow;
  HWND window = nullptr;
  IDirectDraw* directDraw = nullptr;  // at the normal cooperative level, or null
  MonitorLayout monitors = {};
  // After open and after each WM_PAINT the bars are not painted.
  bool barsShown = false;
  RefreshPacing pacing;
};

// The first display, or the second where the first cannot open: a screen
// saver that shows nothing is worse than one shown without the mode switch.
class FallbackDisplay final : public DisplayDevice {
 public:
  FallbackDisplay(DisplayDevice& first, DisplayDevice& second) : first(first), second(second), active(&first) {}
  WindowHandle open(MessageHandler& handler, const char* title, int width, int height, int bitsPerPixel) override;
  int32_t waitForVerticalBlank() override { return active->waitForVerticalBlank(); }
  void present(const FrameBuffer& frame) override { active->present(frame); }
  void pumpEvents() override { active->pumpEvents(); }
  void close() override { active->close(); }

 private:
  DisplayDevice& first;
  DisplayDevice& second;
  DisplayDevice* active;
};
