// The saver's own full-screen window on SDL2: the display, the pacing of
// the frame loop, and SDL input turned into the window messages that the
// saver window procedure already understands.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "shell/letterbox.h"
#include "shell/linux/display_paths.h"
#include "shell/linux/frame_scaling.h"
#include "shell/linux/linux_platform.h"
#include "shell/linux/sdl_library.h"
#include "shell/linux/video_driver.h"
#include "shell/linux/virtual_keys.h"
#include "shell/pacing.h"
#include "sim/grid.h"

namespace {

using Clock = std::chrono::steady_clock;

// The display's state, from open to close: a borderless full-screen window
// on the desktop's own resolution, the 512 x 384 frame scaled into it with
// its 4:3 shape kept and black bars around it.
struct SdlDisplay {
  bool opened;  // SDL's video is running
  PlatformWindow saverWindow;
  SDL_Window* window;
  // With a hardware renderer frames go through a streaming texture and a
  // presentation in step with the refresh; otherwise (no GPU, a virtual X
  // server) they are scaled straight into the window's own surface.
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  Letterbox windowBox;  // in window coordinates, where the mouse reports
  Letterbox outputBox;  // in the pixels drawn to
  FrameScaler scaler;   // into outputBox, when drawing into the window surface
  FramePacing pacing;
};

SdlDisplay display;
bool cursorHidden;

Nanoseconds clockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

WindowHandle failOpen(const char* what) {
  // A terminal user would otherwise see the saver end without a word.
  std::fprintf(stderr, "kelvo: %s: %s\n", what, sdl.SDL_GetError());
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

// Takes the window's present size and the display's rate; a changed desktop
// resolution re-creates the window surface, the only time the run obtains
// memory after open.
bool measureScreen(SdlDisplay& device) {
  int width = 0, height = 0;
  sdl.SDL_GetWindowSize(device.window, &width, &height);
  device.windowBox = fitFrame(width, height);
  if (device.renderer != nullptr) {
    if (sdl.SDL_GetRendererOutputSize(device.renderer, &width, &height) != 0) return false;
  } else {
    SDL_Surface* surface = sdl.SDL_GetWindowSurface(device.window);
    if (surface == nullptr || !surfaceTakesFramePixels(surface)) return false;
    width = surface->w;
    height = surface->h;
  }
  device.outputBox = fitFrame(width, height);
  if (device.outputBox.width <= 0 || !prepareScaler(device.scaler, device.outputBox.width, device.outputBox.height))
    return false;
  SDL_DisplayMode mode;
  int screen = sdl.SDL_GetWindowDisplayIndex(device.window);
  if (screen >= 0 && sdl.SDL_GetCurrentDisplayMode(screen, &mode) == 0)
    changeRefreshRate(device.pacing, mode.refresh_rate);
  if (device.renderer == nullptr) clearSurface(device.window);
  return true;
}

bool openRenderer(SdlDisplay& device, Uint32 flags) {
  device.renderer = sdl.SDL_CreateRenderer(device.window, -1, flags);
  if (device.renderer == nullptr) return false;
  device.texture =
      sdl.SDL_CreateTexture(device.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  return device.texture != nullptr;
}

void closeRenderer(SdlDisplay& device) {
  if (device.texture != nullptr) sdl.SDL_DestroyTexture(device.texture);
  if (device.renderer != nullptr) sdl.SDL_DestroyRenderer(device.renderer);
  device.texture = nullptr;
  device.renderer = nullptr;
}

void drawIntoSurface(SdlDisplay& device, const FrameBuffer& frame) {
  SDL_Surface* surface = sdl.SDL_GetWindowSurface(device.window);
  if (surface == nullptr) return;
  const Letterbox& box = device.outputBox;
  scaleFrame(device.scaler, frame, static_cast<uint8_t*>(surface->pixels) + box.y * surface->pitch + box.x * 4,
             surface->pitch);
  SDL_Rect rect{box.x, box.y, box.width, box.height};
  sdl.SDL_UpdateWindowSurfaceRects(device.window, &rect, 1);
}

MessageParam modifierFlags() {
  SDL_Keymod modifiers = sdl.SDL_GetModState();
  MessageParam flags = 0;
  if (modifiers & KMOD_SHIFT) flags |= kMkShift;
  if (modifiers & KMOD_CTRL) flags |= kMkControl;
  return flags;
}

// The buttons held as of the event being translated: SDL's own state has
// already moved on to the last event pumped.
Uint32 buttonsHeld;

MessageParam mouseFlags() {
  MessageParam flags = modifierFlags();
  if (buttonsHeld & SDL_BUTTON_LMASK) flags |= kMkLButton;
  if (buttonsHeld & SDL_BUTTON_RMASK) flags |= kMkRButton;
  if (buttonsHeld & SDL_BUTTON_MMASK) flags |= kMkMButton;
  if (buttonsHeld & SDL_BUTTON_X1MASK) flags |= kMkXButton1;
  if (buttonsHeld & SDL_BUTTON_X2MASK) flags |= kMkXButton2;
  return flags;
}

// x in the low 16 bits, y in the high 16 bits, each as a 16-bit two's complement.
MessageLong framePosition(const SdlDisplay& device, int windowX, int windowY) {
  const Letterbox& box = device.windowBox;
  uint32_t x = static_cast<uint16_t>(screenToFrame(windowX, box.x, box.width, kWidth));
  uint32_t y = static_cast<uint16_t>(screenToFrame(windowY, box.y, box.height, kHeight));
  return static_cast<MessageLong>(x | (y << 16));
}

void postToSaver(SdlDisplay& device, uint32_t message, MessageParam wParam, MessageLong lParam) {
  postMessage(WindowMessage{&device.saverWindow, message, wParam, lParam});
}

void translateKey(SdlDisplay& device, const SDL_KeyboardEvent& key) {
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

void translateButton(SdlDisplay& device, const SDL_MouseButtonEvent& button) {
  bool pressed = button.type == SDL_MOUSEBUTTONDOWN;
  if (pressed) {
    buttonsHeld |= SDL_BUTTON(button.button);
  } else {
    buttonsHeld &= ~SDL_BUTTON(button.button);
  }
  uint32_t message;
  switch (button.button) {
    case SDL_BUTTON_LEFT: message = pressed ? uint32_t{kWmLButtonDown} : uint32_t{kWmLButtonUp}; break;
    case SDL_BUTTON_RIGHT: message = pressed ? uint32_t{kWmRButtonDown} : kWmRButtonUp; break;
    case SDL_BUTTON_MIDDLE: message = pressed ? uint32_t{kWmMButtonDown} : kWmMButtonUp; break;
    default: message = pressed ? kWmXButtonDown : kWmXButtonUp; break;
  }
  postToSaver(device, message, mouseFlags(), framePosition(device, button.x, button.y));
}

void translateEvent(SdlDisplay& device, const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: translateKey(device, event.key); break;
    case SDL_MOUSEMOTION:
      buttonsHeld = event.motion.state;
      postToSaver(device, kWmMouseMove, mouseFlags(), framePosition(device, event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translateButton(device, event.button); break;
    case SDL_MOUSEWHEEL: postToSaver(device, kWmMouseWheel, mouseFlags(), 0); break;
    case SDL_QUIT:
      // A close request destroys the window, as the default handling of a
      // close does on Windows; a signal to end arrives this way too.
      postToSaver(device, kWmDestroy, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !measureScreen(device))
        postToSaver(device, kWmDestroy, 0, 0);
      break;
    default: break;
  }
}

}  // namespace

WindowHandle openFullScreen(WindowProc windowProc, const char* title) {
  SdlDisplay& device = display;
  device.saverWindow = PlatformWindow{windowProc, nullptr};
  VideoDriverChoice video =
      chooseVideoDriver(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
  if (video.problem != nullptr) {
    std::fprintf(stderr, "kelvo: %s\n", video.problem);
    return nullptr;
  }
  const char* error = nullptr;
  if (!loadSdl(error)) {
    std::fprintf(stderr, "kelvo: cannot load SDL 2: %s\n", error);
    return nullptr;
  }
  // Without this SDL backs the window surface with an OpenGL texture, which
  // on a machine without a GPU costs a rasterisation on the CPU every frame.
  sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (video.driver != nullptr) sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, video.driver);
  if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return failOpen("cannot open the display");
  device.opened = true;
  sdl.SDL_ShowCursor(cursorHidden ? SDL_DISABLE : SDL_ENABLE);
  sdl.SDL_StopTextInput();

  SDL_DisplayMode mode;
  if (sdl.SDL_GetDesktopDisplayMode(0, &mode) != 0) return failOpen("cannot read the display mode");
  device.pacing = startPacing(mode.refresh_rate, clockNow());

  device.window = sdl.SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), SDL_WINDOWPOS_UNDEFINED_DISPLAY(0),
                                       mode.w, mode.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
  if (device.window == nullptr) return failOpen("cannot open the saver window");
  // Takes in what the window system did with the new window (its final
  // size above all) before the size is measured.
  sdl.SDL_PumpEvents();

  if (mayHaveGpu(device.window) && openRenderer(device, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) &&
      !rendersOnCpu(device.renderer)) {
    sdl.SDL_SetRenderDrawColor(device.renderer, 0, 0, 0, 255);
  } else {
    closeRenderer(device);
  }
  if (!measureScreen(device)) {
    // A window surface whose pixels are not laid out as the frame's: let
    // SDL's software renderer convert them.
    closeRenderer(device);
    if (!openRenderer(device, SDL_RENDERER_SOFTWARE) || !measureScreen(device))
      return failOpen("cannot draw into the saver window");
  }

  // Put the pointer on the frame's centre, as the mode switch does on
  // Windows, and forget where it was before: only a move from there counts.
  sdl.SDL_WarpMouseInWindow(device.window,
                            frameToScreen(kWidth / 2, device.windowBox.x, device.windowBox.width, kWidth),
                            frameToScreen(kHeight / 2, device.windowBox.y, device.windowBox.height, kHeight));
  sdl.SDL_PumpEvents();
  sdl.SDL_FlushEvent(SDL_MOUSEMOTION);
  // The size changes of the opening are measured already; a later one is
  // taken in the frame loop.
  sdl.SDL_FlushEvent(SDL_WINDOWEVENT);
  int width = 0, height = 0;
  sdl.SDL_GetWindowSize(device.window, &width, &height);
  Letterbox now = fitFrame(width, height);
  if ((now.width != device.windowBox.width || now.height != device.windowBox.height) && !measureScreen(device))
    return failOpen("cannot draw into the saver window");
  device.pacing.due = clockNow();
  return &device.saverWindow;
}

int32_t waitForFullScreenRefresh() {
  // The refresh is waited for in the presentation where vsync holds; the
  // sleep ends in time for it (see framePresented).
  std::this_thread::sleep_until(
      Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(display.pacing.due))));
  waitEnded(display.pacing, clockNow());
  return 0;
}

void closeFullScreen() {
  closeRenderer(display);
  if (display.window != nullptr) sdl.SDL_DestroyWindow(display.window);
  display.window = nullptr;
  if (display.opened) sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
  display.opened = false;
}

void presentFullScreen(const FrameBuffer& frame) {
  SdlDisplay& device = display;
  if (device.window == nullptr) return;
  Nanoseconds start = clockNow();
  if (device.renderer != nullptr) {
    sdl.SDL_UpdateTexture(device.texture, nullptr, frame.pixel, kWidth * 4);
    sdl.SDL_RenderClear(device.renderer);
    SDL_Rect rect{device.outputBox.x, device.outputBox.y, device.outputBox.width, device.outputBox.height};
    sdl.SDL_RenderCopy(device.renderer, device.texture, nullptr, &rect);
    sdl.SDL_RenderPresent(device.renderer);
  } else {
    drawIntoSurface(device, frame);
  }
  framePresented(device.pacing, start, clockNow(), device.renderer != nullptr);
}

void pumpFullScreenEvents() {
  if (!display.opened) return;
  SDL_Event event;
  while (sdl.SDL_PollEvent(&event)) translateEvent(display, event);
}

void hideFullScreenCursor() {
  // Before the display opens SDL is not yet running and would forget it, so
  // open applies it.
  cursorHidden = true;
  if (display.opened) sdl.SDL_ShowCursor(SDL_DISABLE);
}
