// Which host shows the full-screen saver, and which of SDL's video drivers
// the SDL host asks for. Where a Wayland compositor is named, kelvo's own
// Wayland host (wayland_host.h), unless --x11 asks for the X server. SDL
// itself is asked for X11 only, XWayland included: SDL 2.26's own Wayland
// driver crashed inside SDL_InitSubSystem where only WAYLAND_DISPLAY was
// set (weston), so it is used only when SDL_VIDEODRIVER asks for it.
// Without a display SDL would fall back to drivers that show nothing or
// take over a text console.
#pragma once

#include <cstdint>

enum class SaverHost : uint8_t { wayland, sdl };

// The value of WAYLAND_DISPLAY (null when unset), and whether --x11 was given.
SaverHost chooseSaverHost(const char* waylandDisplay, bool x11Asked);

struct VideoDriverChoice {
  const char* driver;   // for SDL's hint; null leaves the choice to SDL_VIDEODRIVER
  const char* problem;  // why there is nothing to open, for standard error; null when there is
};

// The values of DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER, each null when unset.
VideoDriverChoice chooseVideoDriver(const char* display, const char* waylandDisplay, const char* askedDriver);
