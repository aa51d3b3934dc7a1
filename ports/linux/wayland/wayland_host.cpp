// The Wayland host itself: it opens the connection and the surfaces,
// presents each frame on them, reads and acts on what comes between
// frames, and closes it all.
#include "ports/linux/wayland/wayland_host.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ports/linux/process/ending_signals.h"
#include "ports/linux/process/error_line.h"
#include "ports/linux/saver_hosts.h"
#include "ports/linux/wayland/wayland_connection.h"
#include "presentation-time-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// What the compositor lacks that the saver cannot do without.
bool lacks(const Connection& device, const char* what) {
  printErrorLine("the Wayland compositor '%s' lacks %s, which the saver needs", device.name, what);
  return false;
}

bool noMemory(const Connection& device) {
  printErrorLine("no memory for the saver's buffers on the Wayland compositor '%s'", device.name);
  return false;
}

}  // namespace

// ---- the display ----

// The connection's state (half a megabyte, most of it the CPU scalers' tables) is made only when the saver opens.
std::unique_ptr<SaverDisplay> makeWaylandHost() { return std::make_unique<WaylandHost>(); }

WaylandHost::WaylandHost() = default;

WaylandHost::~WaylandHost() = default;

FrameClock& WaylandHost::clock() { return connection->clock; }

int WaylandHost::refreshRate() { return connection->refreshRate; }

bool WaylandHost::open() {
  connection = std::make_unique<Connection>();
  Connection& device = *connection;
  device.name = std::getenv("WAYLAND_DISPLAY");
  if (device.name == nullptr || device.name[0] == '\0') device.name = "wayland-0";
  device.hidden = std::getenv("KELVO_WAYLAND_HIDE");
  device.display = wl_display_connect(nullptr);
  if (device.display == nullptr) {
    const char* reason = std::strerror(errno);
    const char* xDisplay = std::getenv("DISPLAY");
    if (xDisplay != nullptr && xDisplay[0] != '\0') {
      printErrorLine("cannot reach the Wayland compositor '%s': %s (kelvo --x11 shows the saver on the X display)",
                     device.name, reason);
    } else {
      printErrorLine("cannot reach the Wayland compositor '%s': %s", device.name, reason);
    }
    return false;
  }
  device.registry = wl_display_get_registry(device.display);
  listenToRegistry(device);
  // The globals, then what the outputs and the seat say of themselves.
  if (!roundTrip(device)) return false;
  if (device.compositor == nullptr) return lacks(device, "wl_compositor");
  if (device.shm == nullptr) return lacks(device, "wl_shm");
  if (device.wmBase == nullptr) return lacks(device, "xdg_wm_base (xdg-shell)");
  if (!roundTrip(device)) return false;

  if (!device.blackPixel.make(device.shm, 1, 1, 1)) return noMemory(device);
  device.drawing =
      WaylandDrawing{device.compositor, device.compositorVersion,   device.subcompositor, device.viewporter,
                     device.shm,        device.blackPixel.attach(0)};
  // Enough that one the compositor holds is never written: one on the
  // screen, one on its way, one to write and one more for a slow release.
  if (compositorScales(device.drawing) && !device.frames.make(device.shm, 4, kWidth, kHeight)) return noMemory(device);

  // No client moves the pointer on Wayland: where it first shows is where it rests.
  device.queued.add(pointerRests());
  arrange(device);
  bool anyScreen = false;
  for (const Screen& screen : device.screens) anyScreen = anyScreen || screen.used;
  if (!anyScreen) {
    printErrorLine("the Wayland compositor '%s' has no output to show the saver on", device.name);
    return false;
  }
  // Each surface's first size, within a few seconds.
  Nanoseconds limit = device.clock.now() + 5 * kSecond;
  auto allConfigured = [&device] {
    for (const Screen& screen : device.screens)
      if (screen.used && !screen.configured) return false;
    return true;
  };
  while (!allConfigured() && !endingSignalArrived() && device.clock.now() < limit) {
    if (!readEvents(device, limit)) return false;
    if (device.screensChanged) arrange(device);
  }
  if (endingSignalArrived()) return false;
  if (device.pacing < 0) {
    printErrorLine("the Wayland compositor '%s' did not show the saver's surfaces", device.name);
    return false;
  }
  device.refreshRate = refreshRateOf(device.screens[device.pacing]);
  device.opened = true;
  wl_display_flush(device.display);
  return true;
}

void WaylandHost::present(const FrameBuffer& frame) {
  if (!connection) return;
  Connection& device = *connection;
  if (device.display == nullptr || device.lost || device.pacing < 0) return;
  wl_buffer* shared = nullptr;
  if (compositorScales(device.drawing)) {
    // Every buffer still held: this step is not shown.
    int index = device.frames.freeBuffer();
    if (index < 0) return;
    std::memcpy(device.frames.pixels(index), frame.pixel, kFrameBytes);
    shared = device.frames.attach(index);
  }
  for (int i = 0; i < kMaxSaverWindows; ++i) {
    Screen& screen = device.screens[i];
    if (!screen.used || !screen.configured) continue;
    // With the frame's commit, which the compositor samples.
    if (i == device.pacing) askForPresentation(device, screen);
    if (!screen.presenter.attachFrame(frame, shared)) continue;
    askForRefresh(screen);
    wl_surface_commit(screen.surface);
  }
  wl_display_flush(device.display);
}

void WaylandHost::pumpEvents(SaverEvents& events) {
  if (!connection) return;
  Connection& device = *connection;
  if (device.display == nullptr) return;
  readAndTake(device, 0);
  events.takeFrom(device.queued);
  // A lost connection or a close asked for ends the run as its window closing.
  if (device.lost || device.closeAsked) events.add(windowClosed());
}

void WaylandHost::close() {
  if (!connection) return;
  Connection& device = *connection;
  if (device.display == nullptr) return;
  for (int i = 0; i < kMaxSaverWindows; ++i)
    if (device.screens[i].used) closeScreen(device, i);
  if (device.feedback != nullptr) feedbackDone(device);
  device.frames.free();
  device.blackPixel.free();
  releaseSeat(device);
  if (device.presentation != nullptr) wp_presentation_destroy(device.presentation);
  if (device.viewporter != nullptr) wp_viewporter_destroy(device.viewporter);
  if (device.wmBase != nullptr) xdg_wm_base_destroy(device.wmBase);
  if (device.shm != nullptr) wl_shm_destroy(device.shm);
  if (device.subcompositor != nullptr) wl_subcompositor_destroy(device.subcompositor);
  if (device.compositor != nullptr) wl_compositor_destroy(device.compositor);
  if (device.registry != nullptr) wl_registry_destroy(device.registry);
  wl_display_flush(device.display);
  wl_display_disconnect(device.display);
  device.display = nullptr;
}
