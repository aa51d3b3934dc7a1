// SDL2, loaded when the full-screen saver opens its display and not before:
// the saver in another program's window and the setup dialog never map it,
// nor what it brings along (PulseAudio, ALSA, GBM, Wayland's libraries).
// Every SDL call of the port goes through `sdl`, under SDL's own names.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// clang-format off
#define KELVO_SDL_FUNCTIONS(X)                                                                                      \
  X(SDL_GetError) X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_Quit) X(SDL_ShowCursor) X(SDL_StopTextInput)           \
  X(SDL_GetDesktopDisplayMode) X(SDL_GetCurrentDisplayMode) X(SDL_GetWindowDisplayIndex)                            \
  X(SDL_GetNumVideoDisplays) X(SDL_GetDisplayBounds) X(SDL_GetWindowID)                                             \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetWindowSize) X(SDL_GetWindowWMInfo)                              \
  X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurface) X(SDL_UpdateWindowSurfaceRects) X(SDL_FillRect)                \
  X(SDL_CreateRenderer) X(SDL_DestroyRenderer) X(SDL_GetRendererInfo) X(SDL_GetRendererOutputSize)                  \
  X(SDL_SetRenderDrawColor) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent)                               \
  X(SDL_CreateTexture) X(SDL_DestroyTexture) X(SDL_UpdateTexture) X(SDL_GL_GetProcAddress)                          \
  X(SDL_PumpEvents) X(SDL_PollEvent) X(SDL_FlushEvent) X(SDL_GetModState) X(SDL_WarpMouseInWindow)            \
  X(SDL_GetGlobalMouseState)
// clang-format on

struct SdlLibrary {
#define KELVO_SDL_POINTER(name) decltype(&::name) name;
  KELVO_SDL_FUNCTIONS(KELVO_SDL_POINTER)
#undef KELVO_SDL_POINTER
};

extern SdlLibrary sdl;

// Loads the library once and finds every function; false when it cannot,
// with the reason in `error`.
bool loadSdl(const char*& error);
