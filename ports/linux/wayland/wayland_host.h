// The saver's own full-screen surfaces on a Wayland compositor, XWayland
// or not: one full-screen xdg_toplevel on every output (up to
// kMaxSaverWindows), each showing the same frame fitted with black bars
// (wayland_presenter.h), following the outputs as they come and go; the
// seat's keys, buttons and moves as saver events (wayland_events.h), the
// pointer hidden over the surfaces and judged from where it rests, since no
// client can move it; and a clock whose wait for the refresh is the
// compositor's frame callback on the first output's surface, at that
// output's rate. A surface the compositor does not draw (another
// workspace, a locked screen, an output turned off) gets no callbacks, and
// the run computes nothing meanwhile, though a signal to end and input
// still end it. No compositor, a protocol
// it lacks or refuses, and a lost connection are each said in one line, and
// the run ends as when its window is closed, with 0.
#pragma once

#include <memory>

#include "shell/platform.h"

// The connection, the outputs' surfaces and the seat, from open to close
// (wayland_connection.h).
struct WaylandConnection;

class WaylandHost final : public SaverDisplay {
 public:
  WaylandHost();
  ~WaylandHost() override;

  bool open() override;
  FrameClock& clock() override;
  int refreshRate() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents(SaverEvents& events) override;
  void close() override;

 private:
  std::unique_ptr<WaylandConnection> connection;
};
