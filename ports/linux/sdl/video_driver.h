// Which of SDL's video drivers the SDL host asks for. SDL is asked for X11
// only, XWayland included: SDL 2.26's own Wayland driver crashed inside
// SDL_InitSubSystem where only WAYLAND_DISPLAY was set (weston), so it is
// used only when SDL_VIDEODRIVER asks for it. Without a display SDL would
// fall back to drivers that show nothing or take over a text console.
#pragma once

struct VideoDriverChoice {
  const char* driver;   // for SDL's hint; null leaves the choice to SDL_VIDEODRIVER
  const char* problem;  // why there is nothing to open, for standard error; null when there is
};

// The values of DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER, each null when unset.
VideoDriverChoice chooseVideoDriver(const char* display, const char* waylandDisplay, const char* askedDriver);
