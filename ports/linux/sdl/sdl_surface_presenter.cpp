#include "ports/linux/sdl/sdl_library.h"
#include "ports/linux/sdl/sdl_presenter.h"
#include "screen/frame_scaling.h"

namespace {

bool surfaceTakesFramePixels(const SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u && format->Gmask == 0x0000FF00u &&
         format->Bmask == 0x000000FFu;
}

class SurfacePresenter final : public SdlPresenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window(window) {}

  // A changed resolution re-creates the window surface: cleared once, the
  // bars stay black.
  bool takeSize(int& width, int& height) override {
    SDL_Surface* surface = sdl.SDL_GetWindowSurface(window);
    if (surface == nullptr || !surfaceTakesFramePixels(surface)) return false;
    width = surface->w;
    height = surface->h;
    sdl.SDL_FillRect(surface, nullptr, 0);
    sdl.SDL_UpdateWindowSurface(window);
    scaled.layOut(width, height);
    return true;
  }

  void present(const FrameBuffer& frame, const ScreenRect&) override {
    SDL_Surface* surface = sdl.SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    ScreenRect changed =
        scaled.draw(frame, {static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h});
    if (changed.height <= 0) return;
    // Whole rows of the surface, bars included: the X server copies shared
    // memory of whole rows with a plain copy, but a part of each row through
    // a general blit, which costs it more than the copy with the bars
    // (docs/performance.md).
    SDL_Rect rect{0, changed.y, surface->w, changed.height};
    sdl.SDL_UpdateWindowSurfaceRects(window, &rect, 1);
  }

 private:
  SDL_Window* window;
  ScaledFrame scaled;
};

}  // namespace

std::unique_ptr<SdlPresenter> makeSurfacePresenter(SDL_Window* window) {
  SDL_Surface* surface = sdl.SDL_GetWindowSurface(window);
  if (surface == nullptr || !surfaceTakesFramePixels(surface)) return nullptr;
  return std::make_unique<SurfacePresenter>(window);
}
