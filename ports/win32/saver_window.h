// The saver window, the Win32 port's window host: a borderless popup made
// once, whose procedure hands each message to the shell's input as a saver
// event (win32_events.h) and every one of them, those included, on to
// DefWindowProcA; its destruction posts the quit message that a later
// frame's message step takes as the window closed. The message step takes
// at most one message a frame, as the loop always has. Both displays
// (exclusive_display.h, gdi_display.h) show their frames in it.
#pragma once

#include <windows.h>

#include "screen/letterbox.h"
#include "shell/saver_input.h"

// What a display that scales the frame needs of the window's messages
// before they become events: the frame's box on the monitor where mouse
// positions are read, new monitors after a change of the desktop's mode,
// the bars again after a repaint.
class ScaledFrameWindow {
 public:
  virtual ScreenRect pointerFrame() const = 0;
  virtual void followMessage(UINT message) = 0;

 protected:
  ~ScaledFrameWindow() = default;
};

class Win32SaverWindow {
 public:
  explicit Win32SaverWindow(HINSTANCE instance) : instance(instance) {}
  ~Win32SaverWindow();
  // The window, made on the first call; null when it cannot be made. Its
  // messages' events go to input from now on.
  HWND open(SaverInput& input, const char* title, int width, int height);
  // Its messages go to Win32's default procedure alone, once the display is
  // closed.
  void detach() { input = nullptr; }
  // Mouse positions are read in the scaled frame while one is shown, else
  // as the 512 x 384 mode's own.
  void showScaled(ScaledFrameWindow* scaled) { scaledFrame = scaled; }
  // Puts the pointer on (x, y) of the screen, the frame's centre, and tells
  // the input where it was.
  void placePointer(int x, int y);
  // The frame loop's message step: one pending message taken without
  // waiting, if there is one, translated and dispatched; the quit message
  // is the window closed, with its exit code.
  void takeOneMessage();

 private:
  static LRESULT CALLBACK entry(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance;
  WNDCLASSA windowClass = {};
  HWND window = nullptr;
  bool made = false;
  SaverInput* input = nullptr;
  ScaledFrameWindow* scaledFrame = nullptr;
};
