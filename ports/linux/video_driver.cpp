/*
 * Picks the SDL video driver: one asked for by name leaves both fields null, else a display gives
 * x11, else the second field says why nothing can be shown.
 */
#include "ports/linux/video_driver.h"

namespace {

bool given(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

VideoDriverChoice chooseVideoDriver(const char* display, const char* waylandDisplay, const char* askedDriver) {
  if (given(askedDriver)) return {nullptr, nullptr};
  if (given(display)) return {"x11", nullptr};
  if (given(waylandDisplay))
    return {nullptr,
            "no X display to show the saver on: DISPLAY is not set (SDL's Wayland driver is used only when "
            "SDL_VIDEODRIVER=wayland asks for it)"};
  return {nullptr, "no display to show the saver on: neither DISPLAY nor WAYLAND_DISPLAY is set"};
}
