#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/dri2.h>

#include <cstdlib>
#include <cstring>

#include "ports/linux/sdl/sdl_library.h"
#include "ports/linux/sdl/sdl_presenter.h"

namespace {

// Whether the server names a device of its screen for DRI2: one with the
// extension and no driver behind it (Xorg's dummy driver) names none.
bool dri2HandsADevice(Display* display, Window window) {
  xcb_connection_t* connection = XGetXCBConnection(display);
  xcb_dri2_connect_cookie_t asked = xcb_dri2_connect(connection, window, XCB_DRI2_DRIVER_TYPE_DRI);
  xcb_dri2_connect_reply_t* reply = xcb_dri2_connect_reply(connection, asked, nullptr);
  bool named = reply != nullptr && xcb_dri2_connect_device_name_length(reply) > 0;
  std::free(reply);
  return named;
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
  Display* display = info.info.x11.display;
  int opcode, firstEvent, firstError;
  for (const char* extension : {"DRI3", "NV-GLX"})
    if (XQueryExtension(display, extension, &opcode, &firstEvent, &firstError)) return true;
  return XQueryExtension(display, "DRI2", &opcode, &firstEvent, &firstError) &&
         dri2HandsADevice(display, info.info.x11.window);
}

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

class RendererPresenter final : public SdlPresenter {
 public:
  ~RendererPresenter() override {
    if (texture != nullptr) sdl.SDL_DestroyTexture(texture);
    if (renderer != nullptr) sdl.SDL_DestroyRenderer(renderer);
  }

  bool open(SDL_Window* window, Uint32 flags) {
    renderer = sdl.SDL_CreateRenderer(window, -1, flags);
    if (renderer == nullptr) return false;
    texture = sdl.SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (texture == nullptr) return false;
    sdl.SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    return true;
  }

  bool takeSize(int& width, int& height) override {
    return sdl.SDL_GetRendererOutputSize(renderer, &width, &height) == 0;
  }

  void present(const FrameBuffer& frame, const ScreenRect& box) override {
    sdl.SDL_UpdateTexture(texture, nullptr, frame.pixel, kWidth * 4);
    sdl.SDL_RenderClear(renderer);
    SDL_Rect rect{box.x, box.y, box.width, box.height};
    sdl.SDL_RenderCopy(renderer, texture, nullptr, &rect);
    sdl.SDL_RenderPresent(renderer);
  }

  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
};

}  // namespace

std::unique_ptr<SdlPresenter> makeRendererPresenter(SDL_Window* window, bool waitForRefresh, bool onlyOnGpu) {
  if (onlyOnGpu && !mayHaveGpu(window)) return nullptr;
  auto presenter = std::make_unique<RendererPresenter>();
  Uint32 flags = SDL_RENDERER_ACCELERATED | (waitForRefresh ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (!presenter->open(window, flags) || (onlyOnGpu && rendersOnCpu(presenter->renderer))) return nullptr;
  return presenter;
}

std::unique_ptr<SdlPresenter> makeSoftwareRendererPresenter(SDL_Window* window) {
  auto presenter = std::make_unique<RendererPresenter>();
  if (!presenter->open(window, SDL_RENDERER_SOFTWARE)) return nullptr;
  return presenter;
}
