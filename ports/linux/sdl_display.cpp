#include "ports/linux/sdl_display.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ports/linux/display_layout.h"
#include "ports/linux/ending_signals.h"
#include "ports/linux/error_line.h"
#include "ports/linux/frame_scaling.h"
#include "ports/linux/sdl_library.h"
#include "ports/linux/video_driver.h"
#include "ports/linux/virtual_keys.h"
#include "run/letterbox.h"
#include "run/pacing.h"
#include "sim/grid.h"

namespace {

using Clock = std::chrono::steady_clock;

// One of the saver's windows: borderless and full screen on its display,
// the 512 x 384 frame scaled into it with its 4:3 shape kept and black bars
// around it.
struct ScreenWindow {
  SDL_Window* window;  // null in a free slot
  Uint32 id;           // what SDL's events for the window carry
  // With a hardware renderer frames go through a streaming texture;
  // otherwise (no GPU, a virtual X server) they are scaled straight into the
  // window's own surface.
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  Letterbox windowBox;  // in window coordinates, where the mouse reports
  Letterbox outputBox;  // in the pixels drawn to
  FrameScaler scaler;   // into outputBox, when drawing into the window surface
};

}  // namespace

// The display's state, from open to close: a window on every display
// (display_layout.h decides which), all showing the one frame. The window in
// the first slot sets the pace: its renderer alone presents in step with the
// refresh, so that more windows never mean more waits per frame, and its
// display's rate is the loop's.
struct SdlDisplay::Screens {
  MessageQueue* messages;
  bool opened;  // SDL's video is running
  PlatformWindow saverWindow;
  const char* title;
  // Whether frames go through a hardware renderer: decided on the first
  // window, and every later window follows it.
  bool presentationChosen;
  bool hardwareRenderer;
  WindowSlot slots[kMaxSaverWindows];
  ScreenWindow windows[kMaxSaverWindows];
  FramePacing pacing;
  // The buttons held as of the event being translated: SDL's own state has
  // already moved on to the last event pumped.
  Uint32 buttonsHeld;
  bool endingPosted;  // a signal to end has become the window's destruction
};

namespace {

using Screens = SdlDisplay::Screens;

Nanoseconds clockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

WindowHandle failOpen(const char* what) {
  // A terminal user would otherwise see the saver end without a word.
  printErrorLine("%s: %s", what, sdl.SDL_GetError());
  return nullptr;
}

// Whether OpenGL could draw on a GPU here. Under X, Mesa draws on the CPU
// (llvmpipe) unless the server hands it a device through DRI3 or DRI2, and
// NVIDIA's driver has an extension of its own; without any of them an
// OpenGL renderer would only map some 40 MB of Mesa and LLVM, for good, to
// find that out. Elsewhere (Wayland) the renderer is tried.
bool mayHaveGpu(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  int opcode, firstEvent, firstError;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(info.info.x11.display, extension, &opcode, &firstEvent, &firstError)) return true;
  return false;
}

// A renderer that draws on the CPU (Mesa's llvmpipe under a virtual X
// server, SDL's own software renderer) costs more than scaling straight into
// the window surface, and gives no vsync either.
bool rendersOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (sdl.SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(sdl.SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  return std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
         std::strstr(name, "Software") != nullptr;
}

bool surfaceTakesFramePixels(const SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u && format->Gmask == 0x0000FF00u &&
         format->Bmask == 0x000000FFu;
}

void clearSurface(SDL_Window* window) {
  SDL_Surface* surface = sdl.SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  sdl.SDL_FillRect(surface, nullptr, 0);
  sdl.SDL_UpdateWindowSurface(window);
}

// Takes the window's present size and, for the first window, its display's
// rate; a changed resolution re-creates the window surface, the only time
// the run obtains memory after open besides a display that comes.
bool measureWindow(Screens& device, int slot) {
  ScreenWindow& screen = device.windows[slot];
  int width = 0, height = 0;
  sdl.SDL_GetWindowSize(screen.window, &width, &height);
  screen.windowBox = fitFrame(width, height);
  if (screen.renderer != nullptr) {
    if (sdl.SDL_GetRendererOutputSize(screen.renderer, &width, &height) != 0) return false;
  } else {
    SDL_Surface* surface = sdl.SDL_GetWindowSurface(screen.window);
    if (surface == nullptr || !surfaceTakesFramePixels(surface)) return false;
    width = surface->w;
    height = surface->h;
  }
  screen.outputBox = fitFrame(width, height);
  if (screen.outputBox.width <= 0 || !prepareScaler(screen.scaler, screen.outputBox.width, screen.outputBox.height))
    return false;
  SDL_DisplayMode mode;
  int screenIndex = sdl.SDL_GetWindowDisplayIndex(screen.window);
  if (slot == 0 && screenIndex >= 0 && sdl.SDL_GetCurrentDisplayMode(screenIndex, &mode) == 0)
    changeRefreshRate(device.pacing, mode.refresh_rate);
  if (screen.renderer == nullptr) clearSurface(screen.window);
  return true;
}

bool openRenderer(ScreenWindow& screen, Uint32 flags) {
  screen.renderer = sdl.SDL_CreateRenderer(screen.window, -1, flags);
  if (screen.renderer == nullptr) return false;
  screen.texture =
      sdl.SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  return screen.texture != nullptr;
}

void closeRenderer(ScreenWindow& screen) {
  if (screen.texture != nullptr) sdl.SDL_DestroyTexture(screen.texture);
  if (screen.renderer != nullptr) sdl.SDL_DestroyRenderer(screen.renderer);
  screen.texture = nullptr;
  screen.renderer = nullptr;
}

void closeWindow(Screens& device, int slot) {
  ScreenWindow& screen = device.windows[slot];
  closeRenderer(screen);
  if (screen.window != nullptr) sdl.SDL_DestroyWindow(screen.window);
  screen.window = nullptr;
  screen.id = 0;
  device.slots[slot].used = false;
}

// A borderless full-screen window on the display, and the way frames reach
// it; false, with nothing left open, when either fails.
bool openWindow(Screens& device, int slot, int displayIndex, const DisplayArea& area) {
  ScreenWindow& screen = device.windows[slot];
  screen.window = sdl.SDL_CreateWindow(device.title, SDL_WINDOWPOS_UNDEFINED_DISPLAY(displayIndex),
                                       SDL_WINDOWPOS_UNDEFINED_DISPLAY(displayIndex), area.width, area.height,
                                       SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
  if (screen.window == nullptr) return false;
  screen.id = sdl.SDL_GetWindowID(screen.window);
  device.slots[slot] = WindowSlot{true, area};
  // Takes in what the window system did with the new window (its final
  // size above all) before the size is measured.
  sdl.SDL_PumpEvents();

  Uint32 flags = SDL_RENDERER_ACCELERATED | (slot == 0 ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (!device.presentationChosen) {
    device.presentationChosen = true;
    device.hardwareRenderer =
        mayHaveGpu(screen.window) && openRenderer(screen, flags) && !rendersOnCpu(screen.renderer);
    if (!device.hardwareRenderer) closeRenderer(screen);
  } else if (device.hardwareRenderer && !openRenderer(screen, flags)) {
    closeRenderer(screen);
  }
  if (screen.renderer != nullptr) sdl.SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  if (!measureWindow(device, slot)) {
    // A window surface whose pixels are not laid out as the frame's: let
    // SDL's software renderer convert them.
    closeRenderer(screen);
    if (!openRenderer(screen, SDL_RENDERER_SOFTWARE) || !measureWindow(device, slot)) {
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
  DisplayArea displays[kMaxSaverWindows] = {};
  int displayCount = sdl.SDL_GetNumVideoDisplays();
  if (displayCount > kMaxSaverWindows) displayCount = kMaxSaverWindows;
  for (int i = 0; i < displayCount; ++i) {
    SDL_Rect bounds;
    if (sdl.SDL_GetDisplayBounds(i, &bounds) == 0) displays[i] = DisplayArea{bounds.x, bounds.y, bounds.w, bounds.h};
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

void presentOn(ScreenWindow& screen, const FrameBuffer& frame) {
  if (screen.renderer != nullptr) {
    sdl.SDL_UpdateTexture(screen.texture, nullptr, frame.pixel, kWidth * 4);
    sdl.SDL_RenderClear(screen.renderer);
    SDL_Rect rect{screen.outputBox.x, screen.outputBox.y, screen.outputBox.width, screen.outputBox.height};
    sdl.SDL_RenderCopy(screen.renderer, screen.texture, nullptr, &rect);
    sdl.SDL_RenderPresent(screen.renderer);
    return;
  }
  SDL_Surface* surface = sdl.SDL_GetWindowSurface(screen.window);
  if (surface == nullptr) return;
  const Letterbox& box = screen.outputBox;
  scaleFrame(screen.scaler, frame, static_cast<uint8_t*>(surface->pixels) + box.y * surface->pitch + box.x * 4,
             surface->pitch);
  // Whole rows of the surface, bars included: the X server copies shared
  // memory of whole rows with a plain copy, but a part of each row through
  // a general blit, which cost it more than the copy with the bars (at
  // 1920 x 1080 on Xvfb 5.8 % of a core against 3.8 %).
  SDL_Rect rect{0, box.y, surface->w, box.height};
  sdl.SDL_UpdateWindowSurfaceRects(screen.window, &rect, 1);
}

// The slot of the window that an event names; -1 for a window already
// closed, whose events are left unread.
int slotOfWindow(const Screens& device, Uint32 id) {
  for (int slot = 0; slot < kMaxSaverWindows; ++slot)
    if (device.windows[slot].window != nullptr && device.windows[slot].id == id) return slot;
  return -1;
}

MessageParam modifierFlags() {
  SDL_Keymod modifiers = sdl.SDL_GetModState();
  MessageParam flags = 0;
  if (modifiers & KMOD_SHIFT) flags |= kMkShift;
  if (modifiers & KMOD_CTRL) flags |= kMkControl;
  return flags;
}

MessageParam mouseFlags(Uint32 buttonsHeld) {
  MessageParam flags = modifierFlags();
  if (buttonsHeld & SDL_BUTTON_LMASK) flags |= kMkLButton;
  if (buttonsHeld & SDL_BUTTON_RMASK) flags |= kMkRButton;
  if (buttonsHeld & SDL_BUTTON_MMASK) flags |= kMkMButton;
  if (buttonsHeld & SDL_BUTTON_X1MASK) flags |= kMkXButton1;
  if (buttonsHeld & SDL_BUTTON_X2MASK) flags |= kMkXButton2;
  return flags;
}

// x in the low 16 bits, y in the high 16 bits, each as a 16-bit two's
// complement: the frame position under the pointer in the window it is in.
MessageLong framePosition(const ScreenWindow& screen, int windowX, int windowY) {
  FramePoint point = windowToFrame(screen.windowBox, windowX, windowY);
  uint32_t x = static_cast<uint16_t>(point.x);
  uint32_t y = static_cast<uint16_t>(point.y);
  return static_cast<MessageLong>(x | (y << 16));
}

void postToSaver(Screens& device, uint32_t message, MessageParam wParam, MessageLong lParam) {
  device.messages->post(WindowMessage{&device.saverWindow, message, wParam, lParam});
}

void translateKey(Screens& device, const SDL_KeyboardEvent& key) {
  bool pressed = key.type == SDL_KEYDOWN;
  // Keys pressed with Alt, Alt itself and F10 are system keys on Windows,
  // which the saver lets pass; the same holds here.
  bool systemKey = (key.keysym.mod & KMOD_ALT) != 0 || key.keysym.sym == SDLK_F10 || key.keysym.sym == SDLK_LALT ||
                   key.keysym.sym == SDLK_RALT;
  uint32_t message = pressed ? (systemKey ? uint32_t{kWmSysKeyDown} : uint32_t{kWmKeyDown})
                             : (systemKey ? kWmSysKeyUp : uint32_t{kWmKeyUp});
  // Repeat count 1; bit 30 the key's previous state, bit 31 a release.
  uint32_t flags = 1u;
  if (!pressed || key.repeat != 0) flags |= 1u << 30;
  if (!pressed) flags |= 1u << 31;
  postToSaver(device, message, virtualKeyCode(key.keysym.sym, key.keysym.scancode), static_cast<MessageLong>(flags));
}

void translateButton(Screens& device, const SDL_MouseButtonEvent& button) {
  bool pressed = button.type == SDL_MOUSEBUTTONDOWN;
  if (pressed) {
    device.buttonsHeld |= SDL_BUTTON(button.button);
  } else {
    device.buttonsHeld &= ~SDL_BUTTON(button.button);
  }
  int slot = slotOfWindow(device, button.windowID);
  if (slot < 0) return;
  uint32_t message;
  switch (button.button) {
    case SDL_BUTTON_LEFT: message = pressed ? uint32_t{kWmLButtonDown} : uint32_t{kWmLButtonUp}; break;
    case SDL_BUTTON_RIGHT: message = pressed ? uint32_t{kWmRButtonDown} : kWmRButtonUp; break;
    case SDL_BUTTON_MIDDLE: message = pressed ? uint32_t{kWmMButtonDown} : kWmMButtonUp; break;
    default: message = pressed ? kWmXButtonDown : kWmXButtonUp; break;
  }
  postToSaver(device, message, mouseFlags(device.buttonsHeld), framePosition(device.windows[slot], button.x, button.y));
}

// Posts what the event means to the saver window; true when the displays
// may have changed.
bool translateEvent(Screens& device, const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: translateKey(device, event.key); break;
    case SDL_MOUSEMOTION: {
      device.buttonsHeld = event.motion.state;
      int slot = slotOfWindow(device, event.motion.windowID);
      if (slot >= 0)
        postToSaver(device, kWmMouseMove, mouseFlags(device.buttonsHeld),
                    framePosition(device.windows[slot], event.motion.x, event.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translateButton(device, event.button); break;
    case SDL_MOUSEWHEEL: postToSaver(device, kWmMouseWheel, mouseFlags(device.buttonsHeld), 0); break;
    case SDL_QUIT:
      // A close request destroys the window, as the default handling of a
      // close does on Windows.
      postToSaver(device, kWmDestroy, 0, 0);
      break;
    case SDL_WINDOWEVENT: {
      int slot = slotOfWindow(device, event.window.windowID);
      if (slot < 0) break;
      // With more than one window SDL sends no quit for the close of one.
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) postToSaver(device, kWmDestroy, 0, 0);
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !measureWindow(device, slot))
        postToSaver(device, kWmDestroy, 0, 0);
      return event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED;
    }
    case SDL_DISPLAYEVENT: return true;
    default: break;
  }
  return false;
}

}  // namespace

SdlDisplay::SdlDisplay(MessageQueue& messages) : screens(std::make_unique<Screens>()) { screens->messages = &messages; }

SdlDisplay::~SdlDisplay() = default;

WindowHandle SdlDisplay::open(MessageHandler& saverWindow, const char* title, int, int, int) {
  // Asked to end before anything is shown: the run ends without frames, with 0.
  if (endingSignalArrived()) return nullptr;
  Screens& device = *screens;
  device.saverWindow = PlatformWindow{&saverWindow, nullptr, nullptr};
  device.title = title;
  VideoDriverChoice video =
      chooseVideoDriver(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
  if (video.problem != nullptr) {
    printErrorLine("%s", video.problem);
    return nullptr;
  }
  const char* error = nullptr;
  if (!loadSdl(error)) {
    printErrorLine("cannot load SDL 2: %s", error);
    return nullptr;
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
  device.pacing = startPacing(StepPace::aboutSixtyASecond, mode.refresh_rate, clockNow());

  if (!arrangeWindows(device)) return failOpen("cannot open the saver window");

  // Put the pointer on the frame's centre in the first window, as the mode
  // switch does on Windows, and forget where it was before: only a move from
  // there counts.
  int first = 0;
  while (device.windows[first].window == nullptr) ++first;
  FramePoint centre = pointerStart(device.windows[first].windowBox);
  sdl.SDL_WarpMouseInWindow(device.windows[first].window, centre.x, centre.y);
  sdl.SDL_PumpEvents();
  sdl.SDL_FlushEvent(SDL_MOUSEMOTION);
  // The size changes of the opening are measured already; a later one is
  // taken in the frame loop.
  sdl.SDL_FlushEvent(SDL_WINDOWEVENT);
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    ScreenWindow& screen = device.windows[slot];
    if (screen.window == nullptr) continue;
    int width = 0, height = 0;
    sdl.SDL_GetWindowSize(screen.window, &width, &height);
    Letterbox now = fitFrame(width, height);
    if ((now.width != screen.windowBox.width || now.height != screen.windowBox.height) && !measureWindow(device, slot))
      return failOpen("cannot draw into the saver window");
  }
  device.pacing.due = clockNow();
  return &device.saverWindow;
}

int32_t SdlDisplay::waitForVerticalBlank() {
  // The refresh is waited for in the presentation where vsync holds; the
  // sleep ends in time for it (see framePresented).
  FramePacing& pacing = screens->pacing;
  std::this_thread::sleep_until(
      Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(pacing.due))));
  waitEnded(pacing, clockNow());
  return 0;
}

void SdlDisplay::close() {
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) closeWindow(*screens, slot);
  // All of SDL, so that it lets go of what it holds (its D-Bus connection
  // above all) before the process ends.
  if (screens->opened) sdl.SDL_Quit();
  screens->opened = false;
}

void SdlDisplay::present(const FrameBuffer& frame) {
  Screens& device = *screens;
  // The first window last: its presentation may wait for the refresh, and
  // how long that took decides when the next frame is due.
  for (int slot = 1; slot < kMaxSaverWindows; ++slot)
    if (device.windows[slot].window != nullptr) presentOn(device.windows[slot], frame);
  ScreenWindow& first = device.windows[0];
  Nanoseconds start = clockNow();
  if (first.window != nullptr) presentOn(first, frame);
  framePresented(device.pacing, start, clockNow(), first.renderer != nullptr);
}

void SdlDisplay::pumpEvents() {
  Screens& device = *screens;
  if (!device.opened) return;
  SDL_Event event;
  bool displaysChanged = false;
  while (sdl.SDL_PollEvent(&event)) displaysChanged = translateEvent(device, event) || displaysChanged;
  // A signal to end is a close request, as SDL's own handler would make it.
  if (endingSignalArrived() && !device.endingPosted) {
    device.endingPosted = true;
    postToSaver(device, kWmDestroy, 0, 0);
  }
  // A display that went takes its window along and the run goes on on the
  // others; one that came gets a window. With none left there is nothing to
  // show the saver on, and the run ends as when its window is closed.
  if (displaysChanged && !arrangeWindows(device)) postToSaver(device, kWmDestroy, 0, 0);
}
