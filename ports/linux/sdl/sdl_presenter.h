// How frames reach one of the SDL host's windows: through a streaming
// texture of a hardware renderer (sdl_renderer_presenter.cpp), or scaled
// on the CPU straight into the window's own surface
// (sdl_surface_presenter.cpp). SDL itself is loaded by then.
#pragma once

#include <SDL.h>

#include <memory>

#include "screen/letterbox.h"
#include "sim/grid.h"

class SdlPresenter {
 public:
  virtual ~SdlPresenter() = default;
  // Takes the size of what it draws into now, in pixels, and makes itself
  // ready for it; false when it cannot draw there.
  virtual bool takeSize(int& width, int& height) = 0;
  // The frame into box, black bars around it, in the pixels of takeSize.
  virtual void present(const FrameBuffer& frame, const ScreenRect& box) = 0;
};

// A renderer for the window; with waitForRefresh its presentation waits
// for the display's refresh (vsync). Software: SDL's own renderer, which
// converts pixels for a surface that would not take the frame's. Null when
// it cannot be had, or, with onlyOnGpu, when it would draw on the CPU
// (Mesa's llvmpipe under a virtual X server), which costs more than the
// window surface and gives no vsync either.
std::unique_ptr<SdlPresenter> makeRendererPresenter(SDL_Window* window, bool waitForRefresh, bool onlyOnGpu);
std::unique_ptr<SdlPresenter> makeSoftwareRendererPresenter(SDL_Window* window);

// The window's own surface, when it takes the frame's pixels as they are;
// null otherwise.
std::unique_ptr<SdlPresenter> makeSurfacePresenter(SDL_Window* window);
