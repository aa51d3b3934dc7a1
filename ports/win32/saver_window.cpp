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
  if (target != nullptr && target->input != nullptr) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    ScreenRect box{};
    if (target->scaledFrame != nullptr) {
      target->scaledFrame->followMessage(message);
      box = target->scaledFrame->pointerFrame();
    }
    if (auto event = saverEventOf(message, wParam, lParam, target->scaledFrame != nullptr ? &box : nullptr))
      target->input->take(*event);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND Win32SaverWindow::open(SaverInput& saverInput, const char* title, int width, int height) {
  input = &saverInput;
  saverWindowTarget = this;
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
  ScreenRect box{};
  if (scaledFrame != nullptr) box = scaledFrame->pointerFrame();
  LPARAM position = MAKELPARAM(static_cast<WORD>(from.x), static_cast<WORD>(from.y));
  FramePoint at = framePositionOf(position, scaledFrame != nullptr ? &box : nullptr);
  if (input != nullptr) input->pointerPlaced(at.x, at.y);
  SetCursorPos(x, y);
}

void Win32SaverWindow::takeOneMessage() {
  MSG lastMessage;
  if (!PeekMessageA(&lastMessage, nullptr, 0, 0, PM_REMOVE)) return;
  if (lastMessage.message == WM_QUIT && input != nullptr)
    input->take(windowClosed(static_cast<uint32_t>(lastMessage.wParam)));
  TranslateMessage(&lastMessage);
  DispatchMessageA(&lastMessage);
}
