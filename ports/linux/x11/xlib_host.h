// The saver in a window that another program owns, through plain Xlib, no
// toolkit and no OpenGL: a saver daemon's window (--root with
// XSCREENSAVER_WINDOW), a settings tool's preview (--window-id), or the root
// window. The frame reaches it through an X image (x_image_presenter.h). The
// owner ends the run: no input is selected, the pointer is left alone, and
// the window's destruction and the loss of the display each end it as the
// window closed, with 0, as a signal to end does.
#pragma once

#include <cstdint>
#include <memory>

#include "ports/linux/process/steady_clock.h"
#include "shell/platform.h"

class XlibHost final : public SaverDisplay {
 public:
  // window is an X window id, or 0 (X's None, which names no window) for
  // the root window.
  explicit XlibHost(uint32_t window);
  ~XlibHost() override;

  bool open() override;
  FrameClock& clock() override { return steadyClock; }
  int refreshRate() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents(SaverEvents& events) override;
  void close() override;

  // What the process ends with after the run: the run's result, unless the
  // window could not be drawn into, when the status that calls for (0
  // without a display, 1 for a window kelvo cannot draw into, 2 for no such
  // window).
  int exitStatus(int runResult) const;

  // The connection and the window's state, from open to close.
  struct Connection;

 private:
  SteadyClock steadyClock;
  std::unique_ptr<Connection> connection;
};
