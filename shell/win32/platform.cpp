// The platform operations of the shell on Win32.
#include "shell/platform.h"

#include <windows.h>

#include "win32_platform.h"

static_assert(kWmDestroy == WM_DESTROY && kWmClose == WM_CLOSE && kWmQuit == WM_QUIT);
static_assert(kWmKeyDown == WM_KEYDOWN && kWmKeyUp == WM_KEYUP && kWmChar == WM_CHAR && kWmSysKeyDown == WM_SYSKEYDOWN);
static_assert(kWmInitDialog == WM_INITDIALOG && kWmCommand == WM_COMMAND);
static_assert(kWmMouseMove == WM_MOUSEMOVE && kWmLButtonDown == WM_LBUTTONDOWN && kWmLButtonUp == WM_LBUTTONUP);
static_assert(kWmRButtonDown == WM_RBUTTONDOWN && kWmMButtonDown == WM_MBUTTONDOWN);
static_assert(sizeof(MessageParam) == sizeof(WPARAM) && sizeof(MessageLong) == sizeof(LPARAM) &&
              sizeof(MessageLong) == sizeof(LRESULT) && sizeof(MessageLong) == sizeof(INT_PTR));

namespace {

// The shell's procedures for the setup windows; Win32 calls them through the
// entries below, which have its calling convention.
WindowProc setupOwnerProcedure;
WindowProc setupDialogProcedure;
WNDCLASSA setupOwnerClass;

LRESULT CALLBACK setupOwnerEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return setupOwnerProcedure(window, message, wParam, lParam);
}

INT_PTR CALLBACK setupDialogEntry(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return setupDialogProcedure(dialog, message, wParam, lParam);
}

void copyMessage(const MSG& from, WindowMessage& to) { to = {from.hwnd, from.message, from.wParam, from.lParam}; }

}  // namespace

HWND registerAndCreateWindow(WNDCLASSA& windowClass, const char* className, const char* title, const char* menuName,
                             int classExtraBytes, int windowExtraBytes, UINT classStyle, HBRUSH background,
                             HCURSOR cursor, HICON icon, DWORD windowStyle, int x, int y, int width, int height,
                             HWND parent, HMENU menu, HINSTANCE instance, WNDPROC windowProc, void* creationParameter) {
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = windowProc;
  windowClass.cbClsExtra = classExtraBytes;
  windowClass.cbWndExtra = windowExtraBytes;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = cursor;
  windowClass.hbrBackground = background;
  windowClass.lpszMenuName = menuName;
  windowClass.lpszClassName = className;
  if (RegisterClassA(&windowClass) == 0) return nullptr;
  return CreateWindowExA(0, className, title, windowStyle, x, y, width, height, parent, menu, instance,
                         creationParameter);
}

bool peekMessage(WindowMessage& message) {
  MSG taken;
  if (!PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE)) return false;
  copyMessage(taken, message);
  return true;
}

bool getMessage(WindowMessage& message) {
  MSG taken;
  // -1 (an error) ends the loop as the quit message does, rather than spinning.
  BOOL result = GetMessageA(&taken, nullptr, 0, 0);
  if (result == -1) return false;
  copyMessage(taken, message);
  return result != 0;
}

void translateAndDispatchMessage(const WindowMessage& message) {
  // Time and position are those of the message just taken, which is the one
  // passed here.
  DWORD position = GetMessagePos();
  MSG msg{};
  msg.hwnd = static_cast<HWND>(message.window);
  msg.message = message.message;
  msg.wParam = message.wParam;
  msg.lParam = message.lParam;
  msg.time = static_cast<DWORD>(GetMessageTime());
  msg.pt.x = static_cast<short>(LOWORD(position));
  msg.pt.y = static_cast<short>(HIWORD(position));
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

MessageLong defaultWindowProc(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) {
  return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
}

void postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

void destroyWindow(WindowHandle window) { DestroyWindow(static_cast<HWND>(window)); }

void hideCursor() { ShowCursor(FALSE); }

// The Windows saver's background is one of the built-in pictures.
const uint32_t* userPictureForRun() { return nullptr; }

void showMessageBox(WindowHandle owner, const char* text, const char* caption) {
  MessageBoxA(static_cast<HWND>(owner), text, caption, MB_OK);
}

WindowHandle createSetupOwnerWindow(InstanceHandle instance, WindowProc ownerProc) {
  setupOwnerProcedure = ownerProc;
  HICON icon = LoadIconA(nullptr, IDI_WINLOGO);
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // Never shown: it only owns the dialog, and its destruction ends the run.
  return registerAndCreateWindow(setupOwnerClass, "config", "", nullptr, 0, 0, 0, brush, cursor, icon,
                                 WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, static_cast<HINSTANCE>(instance),
                                 setupOwnerEntry, nullptr);
}

bool runSetupDialog(InstanceHandle instance, WindowHandle owner, WindowProc dialogProc) {
  setupDialogProcedure = dialogProc;
  return DialogBoxParamA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(kSetupDialogResource),
                         static_cast<HWND>(owner), setupDialogEntry, 0) != -1;
}

void endDialog(WindowHandle dialog, MessageLong result) { EndDialog(static_cast<HWND>(dialog), result); }

void setButtonCheck(WindowHandle dialog, int controlId, bool checked) {
  SendDlgItemMessageA(static_cast<HWND>(dialog), controlId, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
