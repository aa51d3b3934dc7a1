// The saver in a window that another program owns, through plain Xlib (see
// xlib_display.cpp): a saver daemon's window, a settings tool's preview or
// the root window.
#pragma once

#include <cstdint>
#include <memory>

#include "ports/linux/linux_platform.h"

class XlibDisplay final : public DisplayDevice {
 public:
  // window is an X window id, or kRootWindow for the root window. The
  // window's end posts the saver window's destruction into messages.
  XlibDisplay(MessageQueue& messages, uint32_t window);
  ~XlibDisplay() override;

  WindowHandle open(MessageHandler& saverWindow, const char* title, int width, int height, int bitsPerPixel) override;
  int32_t waitForVerticalBlank() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override;
  void close() override;

  // What the process ends with after the run: the run's result, unless the
  // window could not be drawn into, when the status that calls for (0
  // without a display, 1 for a window kelvo cannot draw into, 2 for no such
  // window).
  int exitStatus(int runResult) const;

  // The connection and the window's state, from open to close.
  struct Connection;

 private:
  std::unique_ptr<Connection> connection;
};
