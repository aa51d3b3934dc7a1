// The saver window, the Win32 port's window host: a borderless popup made
// once, whose procedure queues each message's saver event (win32_events.h)
// for the display's next pump and hands every message, those included, on
// to DefWindowProcA; its destruction posts the quit message that a later
// frame's message step takes as the window closed. The message step takes
// at most one message a frame. Both displays (exclusive_display.h,
// gdi_display.h) show their frames in it; what a display that scales the
// frame must follow (a new desktop mode, a repaint) is noted for it to ask.
#pragma once

#include <windows.h>

#include <utility>

#include "screen/letterbox.h"
#include "shell/saver_input.h"

class Win32SaverWindow {
 public:
  explicit Win32SaverWindow(HINSTANCE instance) : instance(instance) {}
  ~Win32SaverWindow();
  // The window, made on the first call; null when it cannot be made. Its
  // messages' events are queued from now on.
  HWND open(const char* title, int width, int height);
  // Its messages go to Win32's default procedure alone, once the display is
  // closed.
  void detach() { attached = false; }
  // Mouse positions are read in the frame shown at frameBox of the scaled
  // window, or (unscaled) as the 512 x 384 mode's own.
  void showScaled(const ScreenRect& frameBox) {
    scaled = true;
    pointerFrame = frameBox;
  }
  void showUnscaled() { scaled = false; }
  // Puts the pointer on (x, y) of the screen, the frame's centre, and queues
  // where it was.
  void placePointer(int x, int y);
  // The frame loop's message step: one pending message taken without
  // waiting, if there is one, translated and dispatched; the quit message
  // is the window closed, with its exit code. Adds what was queued.
  void takeOneMessage(SaverEvents& events);
  // Whether the desktop's mode changed (WM_DISPLAYCHANGE), or the window
  // was painted (WM_PAINT), since the last ask.
  bool takeDisplayChanged() { return std::exchange(displayChanged, false); }
  bool takeRepainted() { return std::exchange(repainted, false); }

 private:
  static LRESULT CALLBACK entry(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance;
  WNDCLASSA windowClass = {};
  HWND window = nullptr;
  bool made = false;
  bool attached = false;
  bool scaled = false;
  ScreenRect pointerFrame = {};
  SaverEvents queued;
  bool displayChanged = false;
  bool repainted = false;
};
