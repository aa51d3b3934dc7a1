#include "ports/linux/sdl/sdl_host.h"

#include <cstdlib>
#include <optional>

#include "ports/linux/process/error_line.h"
#include "ports/linux/saver_hosts.h"
#include "ports/linux/sdl/sdl_events.h"
#include "ports/linux/sdl/sdl_library.h"
#include "ports/linux/sdl/sdl_presenter.h"
#include "ports/linux/sdl/video_driver.h"
#include "screen/letterbox.h"
#include "screen/window_plan.h"

namespace {

// One of the saver's windows: borderless and full screen on its display,
// the 512 x 384 frame fitted into it with its 4:3 shape kept and black bars
// around it.
struct ScreenWindow {
  SDL_Window* window;  // null in a free slot
  Uint32 id;           // what SDL's events for the window carry
  std::unique_ptr<SdlPresenter> presenter;
  ScreenRect windowBox;  // in window coordinates, where the mouse reports
  ScreenRect outputBox;  // in the pixels drawn to
};

}  // namespace

// The display's state, from open to close: a window on every display, all
// showing the one frame. The window in the first slot sets the pace: its
// renderer alone presents in step with the refresh, so that more windows
// never mean more waits per frame, and its display's rate is the loop's.
struct SdlHost::Screens {
  bool opened;  // SDL's video is running
  // Whether frames go through a hardware renderer: decided on the first
  // window, and every later window follows it.
  bool presentationChosen;
  bool hardwareRenderer;
  WindowSlot slots[kMaxSaverWindows];
  ScreenWindow windows[kMaxSaverWindows];
  int refreshRate;  // of the first window's display
  SdlInput translation;
  SaverEvents placement;  // where the pointer was put, for the first pump
};

namespace {

using Screens = SdlHost::Screens;

bool failOpen(const char* what) {
  // A terminal user would otherwise see the saver end without a word.
  printErrorLine("%s: %s", what, sdl.SDL_GetError());
  return false;
}

// Takes the window's present size and, for the first window, its display's
// rate.
bool measureWindow(Screens& device, int slot) {
  ScreenWindow& screen = device.windows[slot];
  int width = 0, height = 0;
  sdl.SDL_GetWindowSize(screen.window, &width, &height);
  screen.windowBox = fitFrame(width, height);
  if (!screen.presenter->takeSize(width, height)) return false;
  screen.outputBox = fitFrame(width, height);
  if (screen.outputBox.width <= 0) return false;
  SDL_DisplayMode mode;
  int screenIndex = sdl.SDL_GetWindowDisplayIndex(screen.window);
  if (slot == 0 && screenIndex >= 0 && sdl.SDL_GetCurrentDisplayMode(screenIndex, &mode) == 0)
    device.refreshRate = mode.refresh_rate;
  return true;
}

void closeWindow(Screens& device, int slot) {
  ScreenWindow& screen = device.windows[slot];
  screen.presenter.reset();
  if (screen.window != nullptr) sdl.SDL_DestroyWindow(screen.window);
  screen.window = nullptr;
  screen.id = 0;
  device.slots[slot].used = false;
}

// The way frames reach the window: a hardware renderer where the first
// window found one, else the window surface, else SDL's software renderer
// for a surface whose pixels are not laid out as the frame's.
std::unique_ptr<SdlPresenter> choosePresenter(Screens& device, SDL_Window* window, bool first) {
  if (!device.presentationChosen) {
    device.presentationChosen = true;
    if (auto renderer = makeRendererPresenter(window, first, true)) {
      device.hardwareRenderer = true;
      return renderer;
    }
  } else if (device.hardwareRenderer) {
    if (auto renderer = makeRendererPresenter(window, first, false)) return renderer;
  }
  if (auto surface = makeSurfacePresenter(window)) return surface;
  return makeSoftwareRendererPresenter(window);
}

// A borderless full-screen window on the display, and the way frames reach
// it; false, with nothing left open, when either fails.
bool openWindow(Screens& device, int slot, int displayIndex, const ScreenRect& area) {
  ScreenWindow& screen = device.windows[slot];
  screen.window = sdl.SDL_CreateWindow(kSaverTitle, SDL_WINDOWPOS_UNDEFINED_DISPLAY(displayIndex),
                                       SDL_WINDOWPOS_UNDEFINED_DISPLAY(displayIndex), area.width, area.height,
                                       SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
  if (screen.window == nullptr) return false;
  screen.id = sdl.SDL_GetWindowID(screen.window);
  device.slots[slot] = WindowSlot{true, area};
  // Takes in what the window system did with the new window (its final
  // size above all) before the size is measured.
  sdl.SDL_PumpEvents();
  screen.presenter = choosePresenter(device, screen.window, slot == 0);
  if (screen.presenter == nullptr || !measureWindow(device, slot)) {
    // A window surface that changed under the first try: SDL's software
    // renderer converts whatever it has.
    screen.presenter = makeSoftwareRendererPresenter(screen.window);
    if (screen.presenter == nullptr || !measureWindow(device, slot)) {
      closeWindow(device, slot);
      return false;
    }
  }
  return true;
}

// Brings the windows in line with the displays SDL reports now: windows
// whose display went close, displays without one get one. False when no
// window is left.
bool arrangeWindows(Screens& device) {
  ScreenRect displays[kMaxSaverWindows] = {};
  int displayCount = sdl.SDL_GetNumVideoDisplays();
  if (displayCount > kMaxSaverWindows) displayCount = kMaxSaverWindows;
  for (int i = 0; i < displayCount; ++i) {
    SDL_Rect bounds;
    if (sdl.SDL_GetDisplayBounds(i, &bounds) == 0) displays[i] = ScreenRect{bounds.x, bounds.y, bounds.w, bounds.h};
  }
  WindowPlan plan = planWindows(device.slots, displays, displayCount < 0 ? 0 : displayCount);
  for (int slot = 0; slot < kMaxSaverWindows; ++slot)
    if (device.slots[slot].used && !plan.keep[slot]) closeWindow(device, slot);
  bool anyOpen = false;
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    int displayIndex = plan.openOn[slot];
    if (displayIndex >= 0 && !openWindow(device, slot, displayIndex, displays[displayIndex]))
      printErrorLine("cannot open a window on display %d: %s", displayIndex, sdl.SDL_GetError());
    anyOpen = anyOpen || device.windows[slot].window != nullptr;
  }
  return anyOpen;
}

// The slot of the window that an event names; -1 for a window already
// closed.
int slotOfWindow(const Screens& device, Uint32 id) {
  for (int slot = 0; slot < kMaxSaverWindows; ++slot)
    if (device.windows[slot].window != nullptr && device.windows[slot].id == id) return slot;
  return -1;
}

Uint32 windowIdOf(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_WINDOWEVENT: return event.window.windowID;
    default: return 0;
  }
}

// The event as a saver event, if it is one; true when the displays may
// have changed.
bool takeEvent(Screens& device, const SDL_Event& event, SaverEvents& events) {
  int slot = slotOfWindow(device, windowIdOf(event));
  const ScreenRect* picture = slot >= 0 ? &device.windows[slot].windowBox : nullptr;
  device.translation.modifiers = sdl.SDL_GetModState();
  if (std::optional<SaverEvent> saverEvent = saverEventOf(event, device.translation, picture)) events.add(*saverEvent);
  if (event.type == SDL_DISPLAYEVENT) return true;
  if (event.type != SDL_WINDOWEVENT || slot < 0) return false;
  if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !measureWindow(device, slot)) events.add(windowClosed());
  return event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED;
}

// Puts the pointer on the frame's centre in the first window, as the mode
// switch does on Windows, and tells the input where it was: in the frame
// of the window it was over, as the moves SDL still holds will report it.
void placePointer(Screens& device) {
  int first = 0;
  while (device.windows[first].window == nullptr) ++first;
  int x = 0, y = 0;
  sdl.SDL_GetGlobalMouseState(&x, &y);
  FramePoint from = {-kWidth, -kHeight};  // off every frame, where no window holds it
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    const ScreenRect& area = device.slots[slot].area;
    if (device.slots[slot].used && area.contains(x, y)) {
      from = windowToFrame(device.windows[slot].windowBox, x - area.x, y - area.y);
      break;
    }
  }
  FramePoint centre = frameCentreOn(device.windows[first].windowBox);
  sdl.SDL_WarpMouseInWindow(device.windows[first].window, centre.x, centre.y);
  device.placement.add(pointerPlacedFrom(from.x, from.y));
}

}  // namespace

std::unique_ptr<SaverDisplay> makeSdlHost() { return std::make_unique<SdlHost>(); }

SdlHost::SdlHost() : screens(std::make_unique<Screens>()) {}

SdlHost::~SdlHost() = default;

int SdlHost::refreshRate() { return screens->refreshRate; }

bool SdlHost::presentationMayWait() const { return screens->hardwareRenderer; }

bool SdlHost::open() {
  Screens& device = *screens;
  VideoDriverChoice video =
      chooseVideoDriver(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
  if (video.problem != nullptr) {
    printErrorLine("%s", video.problem);
    return false;
  }
  const char* error = nullptr;
  if (!loadSdl(error)) {
    printErrorLine("cannot load SDL 2: %s", error);
    return false;
  }
  // Without this SDL backs the window surface with an OpenGL texture, which
  // on a machine without a GPU costs a rasterisation on the CPU every frame.
  sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The signals to end are caught already (ending_signals.h).
  sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (video.driver != nullptr) sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, video.driver);
  if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return failOpen("cannot open the display");
  device.opened = true;
  // The pointer is hidden over the saver's windows, as the saver hides it
  // on Windows.
  sdl.SDL_ShowCursor(SDL_DISABLE);
  sdl.SDL_StopTextInput();

  SDL_DisplayMode mode;
  if (sdl.SDL_GetDesktopDisplayMode(0, &mode) != 0) return failOpen("cannot read the display mode");
  if (!arrangeWindows(device)) return failOpen("cannot open the saver window");
  device.refreshRate = mode.refresh_rate;
  if (device.windows[0].window != nullptr) measureWindow(device, 0);
  placePointer(device);
  // The size changes of the opening are measured already; a later one is
  // taken in the frame loop.
  sdl.SDL_PumpEvents();
  sdl.SDL_FlushEvent(SDL_WINDOWEVENT);
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    ScreenWindow& screen = device.windows[slot];
    if (screen.window == nullptr) continue;
    int width = 0, height = 0;
    sdl.SDL_GetWindowSize(screen.window, &width, &height);
    ScreenRect now = fitFrame(width, height);
    if ((now.width != screen.windowBox.width || now.height != screen.windowBox.height) && !measureWindow(device, slot))
      return failOpen("cannot draw into the saver window");
  }
  return true;
}

void SdlHost::close() {
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) closeWindow(*screens, slot);
  // All of SDL, so that it lets go of what it holds (its D-Bus connection
  // above all) before the process ends.
  if (screens->opened) sdl.SDL_Quit();
  screens->opened = false;
}

void SdlHost::present(const FrameBuffer& frame) {
  Screens& device = *screens;
  // The first window last: its presentation may wait for the refresh, and
  // how long that took decides when the next frame is due.
  for (int slot = 1; slot < kMaxSaverWindows; ++slot)
    if (device.windows[slot].window != nullptr)
      device.windows[slot].presenter->present(frame, device.windows[slot].outputBox);
  ScreenWindow& first = device.windows[0];
  if (first.window != nullptr) first.presenter->present(frame, first.outputBox);
}

void SdlHost::pumpEvents(SaverEvents& events) {
  Screens& device = *screens;
  events.takeFrom(device.placement);
  if (!device.opened) return;
  SDL_Event event;
  bool displaysChanged = false;
  // What does not fit stays in SDL's queue for the next pump.
  while (!events.full() && sdl.SDL_PollEvent(&event))
    displaysChanged = takeEvent(device, event, events) || displaysChanged;
  // A display that went takes its window along and the run goes on on the
  // others; one that came gets a window. With none left there is nothing to
  // show the saver on, and the run ends as when its window is closed.
  if (displaysChanged && !arrangeWindows(device)) events.add(windowClosed());
}
