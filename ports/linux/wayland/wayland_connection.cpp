// The connection to the compositor: reading what it sends, with a deadline;
// the round trip; the registry, whose globals are bound as they come; and
// the waits of the pacer's clock, which read and act on what comes meanwhile.
#include "ports/linux/wayland/wayland_connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "ports/linux/process/ending_signals.h"
#include "ports/linux/process/error_line.h"
#include "presentation-time-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// ---- the connection ----

namespace {

void connectionBroke(Connection& device) {
  if (device.lost) return;
  device.lost = true;
  int error = wl_display_get_error(device.display);
  const wl_interface* interface = nullptr;
  uint32_t objectId = 0;
  if (error == EPROTO) {
    uint32_t code = wl_display_get_protocol_error(device.display, &interface, &objectId);
    printErrorLine("the Wayland compositor refused a request of the saver's (%s error %u)",
                   interface != nullptr ? interface->name : "unknown object", code);
  } else {
    printErrorLine("the connection to the Wayland compositor was lost: %s", std::strerror(error != 0 ? error : EPIPE));
  }
}

}  // namespace

// Reads what the compositor has sent, waiting for it until deadline at the
// latest (kNever: no limit; a time passed: not at all) or for a signal to
// end, and calls the listeners. False once the connection is broken.
bool readEvents(Connection& device, Nanoseconds deadline) {
  if (device.lost) return false;
  bool dispatched = false;
  while (wl_display_prepare_read(device.display) != 0) {
    int count = wl_display_dispatch_pending(device.display);
    if (count < 0) {
      connectionBroke(device);
      return false;
    }
    dispatched = dispatched || count > 0;
  }
  // Events already queued may be what the caller waits for: no waiting then.
  if (dispatched) deadline = 0;
  short waylandEvents = POLLIN;
  if (wl_display_flush(device.display) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(device.display);
      connectionBroke(device);
      return false;
    }
    // The socket is full: its room is waited for too.
    waylandEvents |= POLLOUT;
  }
  pollfd fds[2] = {{wl_display_get_fd(device.display), waylandEvents, 0}, {endingSignalDescriptor(), POLLIN, 0}};
  timespec timeout{};
  timespec* limit = nullptr;
  if (deadline != kNever) {
    Nanoseconds left = std::max<Nanoseconds>(deadline - device.clock.now(), 0);
    timeout = timespec{static_cast<time_t>(left / kSecond), static_cast<long>(left % kSecond)};
    limit = &timeout;
  }
  int ready = ppoll(fds, fds[1].fd >= 0 ? 2 : 1, limit, nullptr);
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    if (wl_display_read_events(device.display) < 0) {
      connectionBroke(device);
      return false;
    }
  } else {
    wl_display_cancel_read(device.display);
  }
  if (wl_display_dispatch_pending(device.display) < 0) {
    connectionBroke(device);
    return false;
  }
  return true;
}

namespace {

void noteSynced(void* done, wl_callback* callback, uint32_t) {
  *static_cast<bool*>(done) = true;
  wl_callback_destroy(callback);
}

const wl_callback_listener kSyncListener = {noteSynced};

}  // namespace

// Until the compositor has answered everything asked so far; false when
// the connection broke or a signal to end came first.
bool roundTrip(Connection& device) {
  bool done = false;
  wl_callback* sync = wl_display_sync(device.display);
  wl_callback_add_listener(sync, &kSyncListener, &done);
  while (!done && !endingSignalArrived() && readEvents(device, kNever)) {
  }
  if (!done) wl_callback_destroy(sync);
  return done;
}

// ---- the registry ----

namespace {

// Whether KELVO_WAYLAND_HIDE, a list separated by commas, names the interface.
bool hiddenGlobal(const char* list, std::string_view interface) {
  if (list == nullptr) return false;
  std::string_view rest = list;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    if (rest.substr(0, comma) == interface) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

void pingAnswered(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }

const xdg_wm_base_listener kWmBaseListener = {pingAnswered};

template <typename Proxy>
Proxy* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t version) {
  return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, version));
}

void globalAdded(void* data, wl_registry* registry, uint32_t name, const char* interfaceName, uint32_t version) {
  auto& device = *static_cast<Connection*>(data);
  std::string_view interface = interfaceName;
  if (hiddenGlobal(device.hidden, interface)) return;
  if (interface == wl_compositor_interface.name && device.compositor == nullptr) {
    device.compositorVersion = std::min<uint32_t>(version, 4);
    device.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, device.compositorVersion);
  } else if (interface == wl_subcompositor_interface.name && device.subcompositor == nullptr) {
    device.subcompositor = bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, 1);
  } else if (interface == wl_shm_interface.name && device.shm == nullptr) {
    device.shm = bind<wl_shm>(registry, name, wl_shm_interface, 1);
  } else if (interface == xdg_wm_base_interface.name && device.wmBase == nullptr) {
    device.wmBase = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, 1);
    xdg_wm_base_add_listener(device.wmBase, &kWmBaseListener, &device);
  } else if (interface == wp_viewporter_interface.name && device.viewporter == nullptr) {
    device.viewporter = bind<wp_viewporter>(registry, name, wp_viewporter_interface, 1);
  } else if (interface == wp_presentation_interface.name && device.presentation == nullptr) {
    device.presentation = bind<wp_presentation>(registry, name, wp_presentation_interface, 1);
  } else if (interface == wl_seat_interface.name && device.seat == nullptr) {
    device.seatName = name;
    device.seatVersion = std::min<uint32_t>(version, 5);
    device.seat = bind<wl_seat>(registry, name, wl_seat_interface, device.seatVersion);
    listenToSeat(device);
  } else if (interface == wl_output_interface.name) {
    // Outputs beyond kMaxSaverWindows keep showing what they show.
    for (Screen& screen : device.screens) {
      if (screen.used) continue;
      // A slot closed before keeps nothing of its output.
      screen.connection = &device;
      screen.used = true;
      screen.globalName = name;
      screen.modeWidth = screen.modeHeight = screen.modeRefresh = 0;
      screen.scale = 1;
      screen.configuredWidth = screen.configuredHeight = 0;
      screen.outputVersion = std::min<uint32_t>(version, 3);
      screen.output = bind<wl_output>(registry, name, wl_output_interface, screen.outputVersion);
      listenToOutput(screen);
      device.screensChanged = true;
      break;
    }
  }
}

void globalRemoved(void* data, wl_registry*, uint32_t name) {
  auto& device = *static_cast<Connection*>(data);
  for (Screen& screen : device.screens) {
    if (!screen.used || screen.globalName != name) continue;
    screen.gone = true;
    device.screensChanged = true;
  }
  if (device.seat != nullptr && device.seatName == name) releaseSeat(device);
}

const wl_registry_listener kRegistryListener = {globalAdded, globalRemoved};

}  // namespace

void listenToRegistry(Connection& device) { wl_registry_add_listener(device.registry, &kRegistryListener, &device); }

// ---- what comes, acted on ----

namespace {

// What has come in, acted on: a key's repeat is queued; outputs that came
// or went, and sizes asked for, change the surfaces.
void takeChanges(Connection& device) {
  if (std::optional<SaverEvent> repeat = device.keys.repeat(device.clock.now())) device.queued.add(*repeat);
  if (device.screensChanged && !device.lost) arrange(device);
}

// Whether the run has something to see before a wait may go on.
bool runHasNews(const Connection& device) {
  return !device.queued.empty() || device.lost || device.closeAsked || endingSignalArrived();
}

}  // namespace

void readAndTake(Connection& device, Nanoseconds deadline) {
  readEvents(device, deadline);
  takeChanges(device);
}

// ---- the clock's waits ----

void WaylandClock::sleepUntil(Nanoseconds time) {
  Connection& device = connection;
  while (!runHasNews(device) && now() < time) readAndTake(device, std::min(time, device.keys.repeatDue()));
}

// Until the next frame callback of the pacing screen: asked for with its
// commit, or now with a commit of its own where no frame asked for it. One
// that came since the last wait counts; none comes while the compositor
// does not draw the surface, and the wait goes on, read by read, until
// the run has something to see or it comes.
void WaylandClock::waitForRefresh() {
  Connection& device = connection;
  while (!device.refreshArrived && !runHasNews(device)) {
    for (Screen& screen : device.screens) {
      if (!screen.used || !screen.configured || screen.frameCallback != nullptr) continue;
      askForRefresh(screen);
      wl_surface_commit(screen.surface);
    }
    readAndTake(device, device.keys.repeatDue());
  }
  device.refreshArrived = false;
}
