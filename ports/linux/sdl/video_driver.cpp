#include "ports/linux/sdl/video_driver.h"

namespace {

bool given(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

VideoDriverChoice chooseVideoDriver(const char* display, const char* waylandDisplay, const char* askedDriver) {
  if (given(askedDriver)) return {nullptr, nullptr};
  if (given(display)) return {"x11", nullptr};
  // Only --x11 brings the SDL host here with a compositor named.
  if (given(waylandDisplay))
    return {nullptr, "no X display for --x11: DISPLAY is not set (without --x11 the saver shows on Wayland)"};
  return {nullptr, "no display to show the saver on: neither DISPLAY nor WAYLAND_DISPLAY is set"};
}
