// The saver's own full-screen surfaces on a Wayland compositor, XWayland
// or not: one full-screen xdg_toplevel on every output (up to
// kMaxSaverWindows), each showing the same frame fitted with black bars
// (wayland_presenter.h), following the outputs as they come and go; the
// seat's keys, buttons and moves as saver events (wayland_events.h), the
// pointer hidden over the surfaces and judged from where it rests, since no
// client can move it; and the pacer over the compositor's frame callbacks
// on the first output's surface, at that output's rate. A surface the
// compositor does not draw (another workspace, a locked screen, an output
// turned off) gets no callbacks, and the run computes nothing meanwhile,
// though a signal to end and input still end it. No compositor, a protocol
// it lacks or refuses, and a lost connection are each said in one line, and
// the run ends as when its window is closed, with 0.
#pragma once

#include <memory>

#include "shell/platform.h"

class WaylandHost final : public SaverDisplay {
 public:
  WaylandHost();
  ~WaylandHost() override;

  bool open(SaverInput& input) override;
  Pacer& pacer() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override;
  void close() override;

  // The connection, the outputs' surfaces and the seat, from open to close.
  struct Connection;

 private:
  std::unique_ptr<Connection> connection;
};
