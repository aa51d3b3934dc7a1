#include "ports/win32/saver_window.h"

#include <algorithm>

#include "ports/win32/win32_events.h"
#include "ports/win32/win32_platform.h"
#include "shell/dialog_ids.h"

namespace {

// Win32 calls a window procedure with nothing of ours: the saver window's
// entry finds the window's object here.
Win32SaverWindow* saverWindowTarget;

}  // namespace

Win32SaverWindow::~Win32SaverWindow() {
  if (saverWindowTarget == this) saverWindowTarget = nullptr;
}

LRESULT CALLBACK Win32SaverWindow::entry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32SaverWindow* target = saverWindowTarget;
  if (target != nullptr && target->attached) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_DISPLAYCHANGE) target->displayChanged = true;
    if (message == WM_PAINT) target->repainted = true;
    if (auto event = saverEventOf(message, wParam, lParam, target->scaled ? &target->pointerFrame : nullptr))
      target->queued.add(*event);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND Win32SaverWindow::open(const char* title, int width, int height) {
  attached = true;
  saverWindowTarget = this;
  displayChanged = repainted = false;
  if (made) return window;
  made = true;
  HICON icon =
      static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(KELVO_ICON), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window =
      registerAndCreateWindow(windowClass, "main", title, nullptr, 0, 0, 0, brush, cursor, icon, WS_POPUP | WS_VISIBLE,
                              0, 0, width, height, nullptr, nullptr, instance, entry, nullptr);
  return window;
}

void Win32SaverWindow::placePointer(int x, int y) {
  // Where the pointer is now, in the frame's coordinates as its moves will
  // report them; where that cannot be read, as if there already.
  POINT from{x, y};
  GetCursorPos(&from);
  ScreenToClient(window, &from);
  // The pointer lies on the screen, which the window covers: where the
  // system reports it off the window (Wine may give the position from
  // before the mode switch shrank the screen, while the moves that follow
  // report it clipped to the new edge), it is on the window's edge.
  RECT client{};
  if (GetClientRect(window, &client) && client.right > 0 && client.bottom > 0) {
    from.x = std::clamp<LONG>(from.x, 0, client.right - 1);
    from.y = std::clamp<LONG>(from.y, 0, client.bottom - 1);
  }
  LPARAM position = MAKELPARAM(static_cast<WORD>(from.x), static_cast<WORD>(from.y));
  FramePoint at = framePositionOf(position, scaled ? &pointerFrame : nullptr);
  if (attached) queued.add(pointerPlacedFrom(at.x, at.y));
  SetCursorPos(x, y);
}

void Win32SaverWindow::takeOneMessage(SaverEvents& events) {
  MSG lastMessage;
  if (PeekMessageA(&lastMessage, nullptr, 0, 0, PM_REMOVE)) {
    if (lastMessage.message == WM_QUIT && attached) queued.add(windowClosed(static_cast<uint32_t>(lastMessage.wParam)));
    TranslateMessage(&lastMessage);
    DispatchMessageA(&lastMessage);
  }
  events.takeFrom(queued);
}
