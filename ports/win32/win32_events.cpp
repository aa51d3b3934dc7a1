#include "ports/win32/win32_events.h"

#include <cstdint>

#include "sim/grid.h"

FramePoint framePositionOf(LPARAM lParam, const ScreenRect* frameBox) {
  if (frameBox == nullptr) return {LOWORD(lParam), HIWORD(lParam)};
  // Client coordinates are signed 16-bit: negative left of or above the
  // window while the mouse is captured.
  return windowToFrame(*frameBox, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
}

std::optional<SaverEvent> saverEventOf(UINT message, WPARAM wParam, LPARAM lParam, const ScreenRect* frameBox) {
  auto flags = static_cast<uint32_t>(wParam);
  switch (message) {
    case WM_KEYDOWN: return keyPressed(flags);
    case WM_SYSKEYDOWN: return systemKeyPressed(flags);
    case WM_LBUTTONDOWN: return buttonPressed(MouseButton::left, flags);
    case WM_RBUTTONDOWN: return buttonPressed(MouseButton::right, flags);
    case WM_MBUTTONDOWN: return buttonPressed(MouseButton::middle, flags);
    // The extra buttons' wParam holds which one in its high word.
    case WM_XBUTTONDOWN: return buttonPressed(MouseButton::other, flags & 0xFFFF);
    case WM_MOUSEMOVE: {
      FramePoint at = framePositionOf(lParam, frameBox);
      return pointerMoved(at.x, at.y, flags);
    }
    default: return std::nullopt;
  }
}
