// The outputs and the saver's surfaces on them: what each output says of
// itself, a full-screen xdg_toplevel on each, opened, sized and closed as
// the outputs come and go, and the refreshes (frame callbacks) and
// presentation feedback that pace the run.
#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "ports/linux/process/error_line.h"
#include "ports/linux/wayland/wayland_connection.h"
#include "presentation-time-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// ---- the outputs and their surfaces ----

// In whole Hz, from the mode's mHz; 0 while unknown.
int refreshRateOf(const Screen& screen) { return (screen.modeRefresh + 500) / 1000; }

namespace {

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
  if (device.pacing >= 0 && &device.screens[device.pacing] == &screen && !device.rateFromPresentation)
    device.refreshRate = refreshRateOf(screen);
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

}  // namespace

void listenToOutput(Screen& screen) { wl_output_add_listener(screen.output, &kOutputListener, &screen); }

namespace {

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

// The screen whose refreshes pace the run from now on, at its output's rate.
void paceBy(Connection& device, int index) {
  if (index == device.pacing) return;
  if (device.feedback != nullptr) feedbackDone(device);
  device.pacing = index;
  device.feedbackTries = 0;
  device.rateFromPresentation = false;
  device.refreshArrived = false;
  if (index >= 0) device.refreshRate = refreshRateOf(device.screens[index]);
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

}  // namespace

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

namespace {

void presentedOnOutput(void*, struct wp_presentation_feedback*, wl_output*) {}

void framePresented(void* data, struct wp_presentation_feedback*, uint32_t, uint32_t, uint32_t, uint32_t refresh,
                    uint32_t, uint32_t, uint32_t) {
  auto& device = *static_cast<Connection*>(data);
  feedbackDone(device);
  // 0: the compositor does not know it; the output's mode still tells.
  if (refresh == 0) return;
  device.rateFromPresentation = true;
  device.refreshRate = static_cast<int>(std::lround(1e9 / refresh));
}

void frameDiscarded(void* data, struct wp_presentation_feedback*) { feedbackDone(*static_cast<Connection*>(data)); }

const wp_presentation_feedback_listener kFeedbackListener = {presentedOnOutput, framePresented, frameDiscarded};

}  // namespace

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

namespace {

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
  if (screen.configured && device.pointerScreen == index && before != after) device.queued.add(pointerRests());
  screen.configured = true;
}

}  // namespace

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
  if (device.opened && !anyLeft) device.queued.add(windowClosed());
}
