// The saver in a window that another program owns, through plain Xlib, no
// toolkit and no OpenGL: a saver daemon's window (--root with
// XSCREENSAVER_WINDOW), a settings tool's preview (--window-id), or the root
// window. The frame reaches it through an X image (x_image_presenter.h). The
// owner ends the run: no input is selected, the pointer is left alone, and
// a signal to end (ending_signals.h), the window's destruction and the loss
// of the display each end it as the window's destruction does, with 0.
#pragma once

#include <cstdint>
#include <memory>

#include "ports/linux/steady_clock.h"
#include "shell/platform.h"

class XlibHost final : public SaverDisplay {
 public:
  // window is an X window id, or kRootWindow for the root window.
  explicit XlibHost(uint32_t window);
  ~XlibHost() override;

  bool open(SaverInput& input) override;
  Pacer& pacer() override;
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
  SteadyClock clock;
  std::unique_ptr<Connection> connection;
};
