#include "ports/linux/wayland_host.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "ports/linux/ending_signals.h"
#include "ports/linux/error_line.h"
#include "ports/linux/steady_clock.h"
#include "ports/linux/wayland_events.h"
#include "ports/linux/wayland_presenter.h"
#include "presentation-time-client-protocol.h"
#include "screen/window_plan.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

using Connection = WaylandHost::Connection;

// The pacer's clock: the monotonic clock, and waits that read and act on
// what the compositor sends meanwhile, so that input, a signal to end and
// a lost connection end them.
class WaylandClock final : public FrameClock {
 public:
  explicit WaylandClock(Connection& connection) : connection(connection) {}
  Nanoseconds now() override { return steady.now(); }
  void sleepUntil(Nanoseconds time) override;
  // The refreshes are the frame callbacks of the pacing surface.
  bool canWaitForVerticalBlank() const override { return true; }
  void waitForVerticalBlank() override;

 private:
  Connection& connection;
  SteadyClock steady;
};

// The saver's surface on one output.
struct Screen {
  Connection* connection;
  bool used;
  bool gone;  // its output went away: closed at the next arrangement
  uint32_t globalName;
  wl_output* output;
  uint32_t outputVersion;
  // What the output said of itself: its current mode (refresh in mHz) and
  // its scale.
  int32_t modeWidth, modeHeight, modeRefresh, scale;
  wl_surface* surface;
  xdg_surface* xdgSurface;
  xdg_toplevel* toplevel;
  WaylandPresenter presenter;
  bool configured;        // it has had its first size
  bool configurePending;  // the compositor asked for a size not yet taken
  bool sizeStale;         // the output's scale changed under the size
  uint32_t configureSerial;
  int32_t configuredWidth, configuredHeight;
  wl_callback* frameCallback;  // the refresh asked for, not yet come
  Nanoseconds refreshAskedAt;  // when it was asked for
};

}  // namespace

// The connection and everything on it, from open to close. Listeners get
// the connection or one of its screens as their data.
struct WaylandHost::Connection {
  Connection() : clock(*this) {}

  WaylandClock clock;
  std::optional<Pacer> pacer;
  SaverInput* input = nullptr;
  const char* name = nullptr;    // WAYLAND_DISPLAY, for messages
  const char* hidden = nullptr;  // KELVO_WAYLAND_HIDE: globals taken as missing

  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  uint32_t compositorVersion = 0;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_presentation* presentation = nullptr;
  wl_seat* seat = nullptr;
  uint32_t seatName = 0, seatVersion = 0;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;

  ShmBuffers blackPixel;
  ShmBuffers frames;  // where the compositor scales: the frame, shared by every output
  WaylandDrawing drawing = {};

  Screen screens[kMaxSaverWindows] = {};
  int pacing = -1;  // the screen whose refreshes pace the run
  bool refreshArrived = false;
  // The output's refresh as wp_presentation tells it, asked a few times.
  struct wp_presentation_feedback* feedback = nullptr;
  int feedbackTries = 0;
  bool rateFromPresentation = false;

  WaylandKeyboard keys;
  WaylandPointer buttons;
  int pointerScreen = -1;  // the screen the pointer is over
  // The latest position of the events being read, not yet taken.
  std::optional<SaverEvent> pendingMove;

  bool opened = false;          // open succeeded: a screen gone for good ends the run
  bool screensChanged = false;  // an output came or went, or asked for a size
  bool closeAsked = false;      // the compositor asked a toplevel to close
  bool lost = false;            // the connection broke
};

namespace {

// ---- the connection ----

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

void noteSynced(void* done, wl_callback* callback, uint32_t) {
  *static_cast<bool*>(done) = true;
  wl_callback_destroy(callback);
}

const wl_callback_listener kSyncListener = {noteSynced};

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

// ---- input ----

void takePendingMove(Connection& device) {
  if (device.pendingMove) device.input->take(*device.pendingMove);
  device.pendingMove.reset();
}

int screenOf(const Connection& device, const wl_surface* surface) {
  for (int i = 0; i < kMaxSaverWindows; ++i)
    if (surface != nullptr && device.screens[i].used && device.screens[i].surface == surface) return i;
  return -1;
}

void notePointerAt(Connection& device, wl_fixed_t x, wl_fixed_t y) {
  if (device.pointerScreen < 0) return;
  const ScreenRect& picture = device.screens[device.pointerScreen].presenter.picture();
  device.pendingMove =
      pointerEventAt(device.buttons, picture, wl_fixed_to_double(x), wl_fixed_to_double(y), device.keys.heldFlags());
}

void pointerEntered(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  auto& device = *static_cast<Connection*>(data);
  // No cursor over the saver.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  device.pointerScreen = screenOf(device, surface);
  notePointerAt(device, x, y);
}

void pointerLeft(void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<Connection*>(data)->pointerScreen = -1; }

void pointerMoved(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  notePointerAt(*static_cast<Connection*>(data), x, y);
}

void pointerButtonChanged(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
  auto& device = *static_cast<Connection*>(data);
  takePendingMove(device);
  std::optional<SaverEvent> event =
      pointerButton(device.buttons, button, state == WL_POINTER_BUTTON_STATE_PRESSED, device.keys.heldFlags());
  if (event && device.pointerScreen >= 0) device.input->take(*event);
}

void pointerFrameEnded(void* data, wl_pointer*) { takePendingMove(*static_cast<Connection*>(data)); }

// The wheel means nothing to the saver.
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisSteps(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    pointerEntered,    pointerLeft,       pointerMoved,    pointerButtonChanged, pointerAxis,
    pointerFrameEnded, pointerAxisSource, pointerAxisStop, pointerAxisSteps,     pointerAxisSteps};

void keymapArrived(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto& device = *static_cast<Connection*>(data);
  bool read = false;
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      read = device.keys.takeKeymap(static_cast<const char*>(text), size);
      munmap(text, size);
    }
  }
  ::close(fd);
  if (!read) printErrorLine("cannot read the compositor's keymap: keys are named by their place alone");
}

void keyboardEntered(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) {
  auto& device = *static_cast<Connection*>(data);
  device.keys.entered(static_cast<const uint32_t*>(keys->data), keys->size / sizeof(uint32_t), device.clock.now());
}

void keyboardLeft(void* data, wl_keyboard*, uint32_t, wl_surface*) { static_cast<Connection*>(data)->keys.left(); }

void keyChanged(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  auto& device = *static_cast<Connection*>(data);
  takePendingMove(device);
  if (std::optional<SaverEvent> event = device.keys.key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED))
    device.input->take(*event);
}

void modifiersChanged(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                      uint32_t group) {
  static_cast<Connection*>(data)->keys.takeModifiers(depressed, latched, locked, group);
}

void repeatInfoArrived(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
  static_cast<Connection*>(data)->keys.takeRepeatInfo(rate, delay);
}

const wl_keyboard_listener kKeyboardListener = {keymapArrived, keyboardEntered,  keyboardLeft,
                                                keyChanged,    modifiersChanged, repeatInfoArrived};

void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto& device = *static_cast<Connection*>(data);
  bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (pointer && device.pointer == nullptr) {
    device.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(device.pointer, &kPointerListener, &device);
  } else if (!pointer && device.pointer != nullptr) {
    if (device.seatVersion >= WL_POINTER_RELEASE_SINCE_VERSION) {
      wl_pointer_release(device.pointer);
    } else {
      wl_pointer_destroy(device.pointer);
    }
    device.pointer = nullptr;
    device.pointerScreen = -1;
  }
  if (keyboard && device.keyboard == nullptr) {
    device.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(device.keyboard, &kKeyboardListener, &device);
  } else if (!keyboard && device.keyboard != nullptr) {
    if (device.seatVersion >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
      wl_keyboard_release(device.keyboard);
    } else {
      wl_keyboard_destroy(device.keyboard);
    }
    device.keyboard = nullptr;
    device.keys.left();
  }
}

void seatNamed(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {seatCapabilities, seatNamed};

// ---- the outputs and their surfaces ----

// In whole Hz, from the mode's mHz; 0 while unknown.
int refreshRateOf(const Screen& screen) { return (screen.modeRefresh + 500) / 1000; }

void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {
}

void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
  auto& screen = *static_cast<Screen*>(data);
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  screen.modeWidth = width;
  screen.modeHeight = height;
  screen.modeRefresh = refresh;
}

void outputDone(void* data, wl_output*) {
  auto& screen = *static_cast<Screen*>(data);
  Connection& device = *screen.connection;
  // A new mode's rate paces the run, unless the presentations tell it.
  if (device.pacer && device.pacing >= 0 && &device.screens[device.pacing] == &screen && !device.rateFromPresentation)
    device.pacer->changeRefreshRate(refreshRateOf(screen));
}

void outputScale(void* data, wl_output*, int32_t factor) {
  auto& screen = *static_cast<Screen*>(data);
  if (screen.scale == factor) return;
  screen.scale = factor;
  screen.sizeStale = screen.configured;
  screen.connection->screensChanged = true;
}

void outputNamed(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {outputGeometry, outputMode,  outputDone,
                                            outputScale,    outputNamed, outputNamed};

void surfaceConfigured(void* data, xdg_surface*, uint32_t serial) {
  auto& screen = *static_cast<Screen*>(data);
  screen.configurePending = true;
  screen.configureSerial = serial;
  screen.connection->screensChanged = true;
}

const xdg_surface_listener kXdgSurfaceListener = {surfaceConfigured};

void toplevelConfigured(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto& screen = *static_cast<Screen*>(data);
  screen.configuredWidth = width;
  screen.configuredHeight = height;
}

// As the close of one of the SDL saver's windows.
void toplevelClosed(void* data, xdg_toplevel*) { static_cast<Screen*>(data)->connection->closeAsked = true; }

void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {toplevelConfigured, toplevelClosed, toplevelBounds,
                                                 toplevelCapabilities};

void feedbackDone(Connection& device);

// The screen whose refreshes pace the run from now on, at its output's rate.
void paceBy(Connection& device, int index) {
  if (index == device.pacing) return;
  if (device.feedback != nullptr) feedbackDone(device);
  device.pacing = index;
  device.feedbackTries = 0;
  device.rateFromPresentation = false;
  device.refreshArrived = false;
  if (index >= 0 && device.pacer) device.pacer->changeRefreshRate(refreshRateOf(device.screens[index]));
}

// Each screen asks for its refreshes, and those of the pacing one are the
// run's. One that the compositor stopped drawing (its workspace hidden, its
// output off) gets none: a screen that still gets them takes over the pace
// once the pacing one's has been waited for longer than any refresh lasts.
void refreshCame(void* data, wl_callback* callback, uint32_t) {
  auto& screen = *static_cast<Screen*>(data);
  wl_callback_destroy(callback);
  screen.frameCallback = nullptr;
  Connection& device = *screen.connection;
  int index = static_cast<int>(&screen - device.screens);
  constexpr Nanoseconds kLongestRefresh = 100 * kMillisecond;
  if (device.pacing >= 0 && index != device.pacing) {
    const Screen& pacing = device.screens[device.pacing];
    if (pacing.frameCallback == nullptr || device.clock.now() - pacing.refreshAskedAt <= kLongestRefresh) return;
    paceBy(device, index);
  }
  if (device.pacing == index) device.refreshArrived = true;
}

const wl_callback_listener kRefreshListener = {refreshCame};

// The next refresh of the screen's surface, asked with its next commit.
// libwayland allocates the callback's proxy, as it allocates each event it
// reads: the protocol's own cost per frame, which no client avoids.
void askForRefresh(Screen& screen) {
  if (screen.frameCallback != nullptr) return;
  screen.frameCallback = wl_surface_frame(screen.surface);
  screen.refreshAskedAt = screen.connection->clock.now();
  wl_callback_add_listener(screen.frameCallback, &kRefreshListener, &screen);
}

void feedbackDone(Connection& device) {
  wp_presentation_feedback_destroy(device.feedback);
  device.feedback = nullptr;
}

void presentedOnOutput(void*, struct wp_presentation_feedback*, wl_output*) {}

void framePresented(void* data, struct wp_presentation_feedback*, uint32_t, uint32_t, uint32_t, uint32_t refresh,
                    uint32_t, uint32_t, uint32_t) {
  auto& device = *static_cast<Connection*>(data);
  feedbackDone(device);
  // 0: the compositor does not know it; the output's mode still tells.
  if (refresh == 0 || !device.pacer) return;
  device.rateFromPresentation = true;
  device.pacer->changeRefreshRate(static_cast<int>(std::lround(1e9 / refresh)));
}

void frameDiscarded(void* data, struct wp_presentation_feedback*) { feedbackDone(*static_cast<Connection*>(data)); }

const wp_presentation_feedback_listener kFeedbackListener = {presentedOnOutput, framePresented, frameDiscarded};

// How a commit of the pacing screen was presented, until one tells the
// output's refresh: a few times, not every frame.
void askForPresentation(Connection& device, Screen& screen) {
  constexpr int kMostTries = 8;
  if (device.presentation == nullptr || device.feedback != nullptr || device.rateFromPresentation ||
      device.feedbackTries >= kMostTries)
    return;
  device.feedbackTries += 1;
  device.feedback = wp_presentation_feedback(device.presentation, screen.presenter.framesSurface());
  wp_presentation_feedback_add_listener(device.feedback, &kFeedbackListener, &device);
}

void closeScreen(Connection& device, int index) {
  Screen& screen = device.screens[index];
  screen.presenter.stop();
  if (screen.frameCallback != nullptr) wl_callback_destroy(screen.frameCallback);
  if (device.pacing == index && device.feedback != nullptr) feedbackDone(device);
  if (screen.toplevel != nullptr) xdg_toplevel_destroy(screen.toplevel);
  if (screen.xdgSurface != nullptr) xdg_surface_destroy(screen.xdgSurface);
  if (screen.surface != nullptr) wl_surface_destroy(screen.surface);
  if (screen.output != nullptr) {
    if (screen.outputVersion >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      wl_output_release(screen.output);
    } else {
      wl_output_destroy(screen.output);
    }
  }
  if (device.pointerScreen == index) device.pointerScreen = -1;
  if (device.pacing == index) device.pacing = -1;
  screen.used = screen.gone = screen.configured = screen.configurePending = screen.sizeStale = false;
  screen.output = nullptr;
  screen.surface = nullptr;
  screen.xdgSurface = nullptr;
  screen.toplevel = nullptr;
  screen.frameCallback = nullptr;
}

// A full-screen toplevel on the screen's output, not yet drawn: the
// compositor answers with its size.
void openSurface(Connection& device, Screen& screen) {
  screen.surface = wl_compositor_create_surface(device.compositor);
  screen.xdgSurface = xdg_wm_base_get_xdg_surface(device.wmBase, screen.surface);
  xdg_surface_add_listener(screen.xdgSurface, &kXdgSurfaceListener, &screen);
  screen.toplevel = xdg_surface_get_toplevel(screen.xdgSurface);
  xdg_toplevel_add_listener(screen.toplevel, &kToplevelListener, &screen);
  xdg_toplevel_set_title(screen.toplevel, kSaverTitle);
  xdg_toplevel_set_app_id(screen.toplevel, "kelvo");
  xdg_toplevel_set_fullscreen(screen.toplevel, screen.output);
  screen.presenter.start(device.drawing, screen.surface);
  wl_surface_commit(screen.surface);
}

// Takes the size the compositor asked for (or, where it left the choice to
// the saver, the output's), acknowledges it and shows the bars at it.
void takeSize(Connection& device, int index) {
  Screen& screen = device.screens[index];
  int scale = std::max(screen.scale, 1);
  int width = screen.configuredWidth, height = screen.configuredHeight;
  if (width <= 0 || height <= 0) {
    width = screen.modeWidth / scale;
    height = screen.modeHeight / scale;
  }
  if (width <= 0 || height <= 0) {
    width = kWidth;
    height = kHeight;
  }
  ScreenRect before = screen.presenter.picture();
  if (!screen.presenter.takeSize(width, height, scale)) {
    printErrorLine("no memory for the saver's surface of %d x %d pixels", width * scale, height * scale);
    closeScreen(device, index);
    return;
  }
  if (screen.configurePending) xdg_surface_ack_configure(screen.xdgSurface, screen.configureSerial);
  screen.configurePending = screen.sizeStale = false;
  wl_surface_commit(screen.surface);
  ScreenRect after = screen.presenter.picture();
  // The same place on the screen is another place of the frame now: where
  // the pointer rests is told afresh.
  if (screen.configured && device.pointerScreen == index &&
      (before.x != after.x || before.y != after.y || before.width != after.width || before.height != after.height))
    device.input->pointerStaysWhereItIs();
  screen.configured = true;
}

// Brings the surfaces in line with the outputs and with what the
// compositor asked of them; the first screen drawn sets the pace. With no
// screen left once the run has started, the run ends as when its window is
// closed.
void arrange(Connection& device) {
  device.screensChanged = false;
  for (int i = 0; i < kMaxSaverWindows; ++i)
    if (device.screens[i].used && device.screens[i].gone) closeScreen(device, i);
  for (Screen& screen : device.screens)
    if (screen.used && screen.surface == nullptr) openSurface(device, screen);
  for (int i = 0; i < kMaxSaverWindows; ++i) {
    const Screen& screen = device.screens[i];
    if (screen.used && (screen.configurePending || screen.sizeStale)) takeSize(device, i);
  }
  // The pace stays with its screen while that is there; else the first.
  if (device.pacing < 0) {
    for (int i = 0; i < kMaxSaverWindows && device.pacing < 0; ++i)
      if (device.screens[i].used && device.screens[i].configured) paceBy(device, i);
  }
  bool anyLeft = false;
  for (const Screen& screen : device.screens) anyLeft = anyLeft || screen.used;
  if (device.opened && !anyLeft) device.input->take(windowClosed());
}

// ---- the registry ----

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
    wl_seat_add_listener(device.seat, &kSeatListener, &device);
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
      wl_output_add_listener(screen.output, &kOutputListener, &screen);
      device.screensChanged = true;
      break;
    }
  }
}

void releaseSeat(Connection& device) {
  seatCapabilities(&device, device.seat, 0);
  if (device.seat == nullptr) return;
  if (device.seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(device.seat);
  } else {
    wl_seat_destroy(device.seat);
  }
  device.seat = nullptr;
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

// What has come in, acted on: moves, a key's repeat, a signal to end, a
// lost connection or a close asked for end the run; outputs that came or
// went, and sizes asked for, change the surfaces.
void takeChanges(Connection& device) {
  takePendingMove(device);
  if (std::optional<SaverEvent> repeat = device.keys.repeat(device.clock.now())) device.input->take(*repeat);
  if (device.lost || device.closeAsked || endingSignalArrived()) device.input->take(windowClosed());
  if (device.screensChanged && !device.lost) arrange(device);
}

void readAndTake(Connection& device, Nanoseconds deadline) {
  readEvents(device, deadline);
  takeChanges(device);
}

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

// ---- the clock's waits ----

void WaylandClock::sleepUntil(Nanoseconds time) {
  Connection& device = connection;
  while (!device.input->ended() && now() < time) readAndTake(device, std::min(time, device.keys.repeatDue()));
}

// Until the next frame callback of the pacing screen: asked for with its
// commit, or now with a commit of its own where no frame asked for it. One
// that came since the last wait counts; none comes while the compositor
// does not draw the surface, and the wait goes on, read by read, until
// the run ends or it comes.
void WaylandClock::waitForVerticalBlank() {
  Connection& device = connection;
  while (!device.refreshArrived && !device.input->ended()) {
    for (Screen& screen : device.screens) {
      if (!screen.used || !screen.configured || screen.frameCallback != nullptr) continue;
      askForRefresh(screen);
      wl_surface_commit(screen.surface);
    }
    readAndTake(device, device.keys.repeatDue());
  }
  device.refreshArrived = false;
}

// ---- the display ----

// The connection's state (half a megabyte, most of it the CPU scalers' tables) is made only when the saver opens.
WaylandHost::WaylandHost() = default;

WaylandHost::~WaylandHost() = default;

Pacer& WaylandHost::pacer() { return *connection->pacer; }

bool WaylandHost::open(SaverInput& input) {
  // Asked to end before anything is shown: the run ends without frames, with 0.
  if (endingSignalArrived()) return false;
  connection = std::make_unique<Connection>();
  Connection& device = *connection;
  device.input = &input;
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
  wl_registry_add_listener(device.registry, &kRegistryListener, &device);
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
  input.pointerStaysWhereItIs();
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
  device.pacer.emplace(device.clock, StepPace::aboutSixtyASecond, refreshRateOf(device.screens[device.pacing]));
  device.opened = true;
  wl_display_flush(device.display);
  return true;
}

void WaylandHost::present(const FrameBuffer& frame) {
  if (!connection) return;
  Connection& device = *connection;
  if (device.display == nullptr || device.lost || device.input->ended() || device.pacing < 0) return;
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

void WaylandHost::pumpEvents() {
  if (!connection) return;
  Connection& device = *connection;
  if (device.display == nullptr) return;
  readAndTake(device, 0);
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
