// The saver's side of the Linux port on SDL2: the full-screen display, the
// pacing of the frame loop, and SDL input turned into the window messages
// that the saver window procedure already understands.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "shell/linux/letterbox.h"
#include "shell/linux/linux_platform.h"
#include "shell/linux/virtual_keys.h"
#include "shell/pacing.h"
#include "shell/platform.h"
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
  FramePacing pacing;
};

SdlDisplay display;
bool cursorHidden;

Nanoseconds clockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Column of the frame for each column of the scaled picture, made at open.
constexpr int kMaxScreenSide = 16384;
uint16_t sourceColumn[kMaxScreenSide];

WindowHandle failOpen(const char* what) {
  // A terminal user would otherwise see the saver end without a word.
  std::fprintf(stderr, "kelvo: %s: %s\n", what, SDL_GetError());
  return nullptr;
}

// A renderer that draws on the CPU (Mesa's llvmpipe under a virtual X
// server, SDL's own software renderer) costs more than scaling straight into
// the window surface, and gives no vsync either.
bool rendersOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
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
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window);
}

// Takes the window's present size and the display's rate; a changed desktop
// resolution re-creates the window surface, the only time the run obtains
// memory after open.
bool measureScreen(SdlDisplay& device) {
  int width = 0, height = 0;
  SDL_GetWindowSize(device.window, &width, &height);
  device.windowBox = fitFrame(width, height);
  if (device.renderer != nullptr) {
    if (SDL_GetRendererOutputSize(device.renderer, &width, &height) != 0) return false;
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(device.window);
    if (surface == nullptr || !surfaceTakesFramePixels(surface)) return false;
    width = surface->w;
    height = surface->h;
  }
  device.outputBox = fitFrame(width, height);
  if (device.outputBox.width > kMaxScreenSide || device.outputBox.width <= 0) return false;
  SDL_DisplayMode mode;
  int screen = SDL_GetWindowDisplayIndex(device.window);
  if (screen >= 0 && SDL_GetCurrentDisplayMode(screen, &mode) == 0) changeRefreshRate(device.pacing, mode.refresh_rate);
  for (int x = 0; x < device.outputBox.width; ++x)
    sourceColumn[x] = static_cast<uint16_t>(static_cast<int64_t>(x) * kWidth / device.outputBox.width);
  if (device.renderer == nullptr) clearSurface(device.window);
  return true;
}

bool openRenderer(SdlDisplay& device, Uint32 flags) {
  device.renderer = SDL_CreateRenderer(device.window, -1, flags);
  if (device.renderer == nullptr) return false;
  device.texture =
      SDL_CreateTexture(device.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  return device.texture != nullptr;
}

void closeRenderer(SdlDisplay& device) {
  if (device.texture != nullptr) SDL_DestroyTexture(device.texture);
  if (device.renderer != nullptr) SDL_DestroyRenderer(device.renderer);
  device.texture = nullptr;
  device.renderer = nullptr;
}

void drawIntoSurface(SdlDisplay& device, const FrameBuffer& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(device.window);
  if (surface == nullptr) return;
  const Letterbox& box = device.outputBox;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  int previousRow = -1;
  uint32_t* previousLine = nullptr;
  for (int y = 0; y < box.height; ++y) {
    int row = static_cast<int>(static_cast<int64_t>(y) * kHeight / box.height);
    auto* line = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(box.y + y) * surface->pitch) + box.x;
    if (row == previousRow) {
      std::memcpy(line, previousLine, static_cast<size_t>(box.width) * 4);
    } else {
      const Pixel* source = frame.pixel + row * kWidth;
      for (int x = 0; x < box.width; ++x) line[x] = source[sourceColumn[x]];
    }
    previousRow = row;
    previousLine = line;
  }
  SDL_Rect rect{box.x, box.y, box.width, box.height};
  SDL_UpdateWindowSurfaceRects(device.window, &rect, 1);
}

MessageParam modifierFlags() {
  SDL_Keymod modifiers = SDL_GetModState();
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

WindowHandle DisplayDevice::open(InstanceHandle, WindowProc windowProc, const char* title, int, int, int) {
  SdlDisplay& device = display;
  device.saverWindow = PlatformWindow{windowProc, nullptr};
  // Without this SDL backs the window surface with an OpenGL texture, which
  // on a machine without a GPU costs a rasterisation on the CPU every frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A desktop's display only: without one SDL would fall back to drivers
  // that show nothing or take over a text console. Probing a Wayland that
  // is not there makes its library print, so only what is named is tried.
  // SDL_VIDEODRIVER still chooses otherwise.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool haveX11 = x11 != nullptr && x11[0] != '\0';
  bool haveWayland = wayland != nullptr && wayland[0] != '\0';
  if (!haveX11 && !haveWayland) {
    std::fprintf(stderr, "kelvo: no display to show the saver on: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, haveX11 && haveWayland ? "x11,wayland" : haveX11 ? "x11" : "wayland");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return failOpen("cannot open the display");
  device.opened = true;
  SDL_ShowCursor(cursorHidden ? SDL_DISABLE : SDL_ENABLE);
  SDL_StopTextInput();

  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return failOpen("cannot read the display mode");
  device.pacing = startPacing(mode.refresh_rate, clockNow());

  device.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), SDL_WINDOWPOS_UNDEFINED_DISPLAY(0),
                                   mode.w, mode.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
  if (device.window == nullptr) return failOpen("cannot open the saver window");
  // Takes in what the window system did with the new window (its final
  // size above all) before the size is measured.
  SDL_PumpEvents();

  if (openRenderer(device, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) && !rendersOnCpu(device.renderer)) {
    SDL_SetRenderDrawColor(device.renderer, 0, 0, 0, 255);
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
  SDL_WarpMouseInWindow(device.window, frameToScreen(kWidth / 2, device.windowBox.x, device.windowBox.width, kWidth),
                        frameToScreen(kHeight / 2, device.windowBox.y, device.windowBox.height, kHeight));
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
  // The size changes of the opening are measured already; a later one is
  // taken in the frame loop.
  SDL_FlushEvent(SDL_WINDOWEVENT);
  int width = 0, height = 0;
  SDL_GetWindowSize(device.window, &width, &height);
  Letterbox now = fitFrame(width, height);
  if ((now.width != device.windowBox.width || now.height != device.windowBox.height) && !measureScreen(device))
    return failOpen("cannot draw into the saver window");
  device.pacing.due = clockNow();
  return &device.saverWindow;
}

int32_t DisplayDevice::waitForVerticalBlank() {
  // The refresh is waited for in the presentation where vsync holds; the
  // sleep ends in time for it (see framePresented).
  std::this_thread::sleep_until(
      Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(display.pacing.due))));
  waitEnded(display.pacing, clockNow());
  return 0;
}

void DisplayDevice::close() {
  closeRenderer(display);
  if (display.window != nullptr) SDL_DestroyWindow(display.window);
  display.window = nullptr;
  if (display.opened) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  display.opened = false;
}

void DisplayDevice::present(const FrameBuffer& frame) {
  SdlDisplay& device = display;
  if (device.window == nullptr) return;
  Nanoseconds start = clockNow();
  if (device.renderer != nullptr) {
    SDL_UpdateTexture(device.texture, nullptr, frame.pixel, kWidth * 4);
    SDL_RenderClear(device.renderer);
    SDL_Rect rect{device.outputBox.x, device.outputBox.y, device.outputBox.width, device.outputBox.height};
    SDL_RenderCopy(device.renderer, device.texture, nullptr, &rect);
    SDL_RenderPresent(device.renderer);
  } else {
    drawIntoSurface(device, frame);
  }
  framePresented(device.pacing, start, clockNow(), device.renderer != nullptr);
}

void pumpDisplayEvents() {
  if (!display.opened) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) translateEvent(display, event);
}

void hideCursor() {
  // Before the display opens SDL is not yet running and would forget it, so
  // open applies it.
  cursorHidden = true;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_DISABLE);
}
