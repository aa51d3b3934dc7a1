// The platform operations of the shell on Win32.
#include <ctime>

#include "ports/settings_directory.h"
#include "ports/win32/win32_platform.h"

static_assert(kWmDestroy == WM_DESTROY && kWmClose == WM_CLOSE && kWmQuit == WM_QUIT);
static_assert(kWmKeyDown == WM_KEYDOWN && kWmKeyUp == WM_KEYUP && kWmChar == WM_CHAR && kWmSysKeyDown == WM_SYSKEYDOWN);
static_assert(kWmInitDialog == WM_INITDIALOG && kWmCommand == WM_COMMAND);
static_assert(kWmMouseMove == WM_MOUSEMOVE && kWmLButtonDown == WM_LBUTTONDOWN && kWmLButtonUp == WM_LBUTTONUP);
static_assert(kWmRButtonDown == WM_RBUTTONDOWN && kWmMButtonDown == WM_MBUTTONDOWN);
static_assert(sizeof(MessageParam) == sizeof(WPARAM) && sizeof(MessageLong) == sizeof(LPARAM) &&
              sizeof(MessageLong) == sizeof(LRESULT) && sizeof(MessageLong) == sizeof(INT_PTR));

namespace {

// The shell's handlers of the setup windows. Win32 calls a window procedure
// with nothing of ours, so the entries below, which have its calling
// convention, find them here.
MessageHandler* setupOwnerHandler;
MessageHandler* setupDialogHandler;

LRESULT CALLBACK setupOwnerEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return setupOwnerHandler->handleMessage(window, message, wParam, lParam);
}

INT_PTR CALLBACK setupDialogEntry(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return setupDialogHandler->handleMessage(dialog, message, wParam, lParam);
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

bool Win32Platform::peekMessage(WindowMessage& message) {
  MSG taken;
  if (!PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE)) return false;
  copyMessage(taken, message);
  return true;
}

bool Win32Platform::getMessage(WindowMessage& message) {
  MSG taken;
  // -1 (an error) ends the loop as the quit message does, rather than spinning.
  BOOL result = GetMessageA(&taken, nullptr, 0, 0);
  if (result == -1) return false;
  copyMessage(taken, message);
  return result != 0;
}

void Win32Platform::translateAndDispatchMessage(const WindowMessage& message) {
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

MessageLong Win32Platform::defaultWindowProc(WindowHandle window, uint32_t message, MessageParam wParam,
                                             MessageLong lParam) {
  return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
}

void Win32Platform::postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

void Win32Platform::destroyWindow(WindowHandle window) { DestroyWindow(static_cast<HWND>(window)); }

uint32_t Win32Platform::calendarTime() { return static_cast<uint32_t>(std::time(nullptr)); }

SettingsFileBytes Win32Platform::readSettingsFile() { return ::readSettingsFile(findSettingsDirectory()); }

bool Win32Platform::saveSettingsFile(const SettingsFileBytes& bytes) {
  return ::saveSettingsFile(makeSettingsDirectory(), bytes);
}

void Win32Platform::hideCursor() { ShowCursor(FALSE); }

void Win32Platform::showMessageBox(WindowHandle owner, const char* text, const char* caption) {
  MessageBoxA(static_cast<HWND>(owner), text, caption, MB_OK);
}

WindowHandle Win32Platform::createSetupOwnerWindow(MessageHandler& owner) {
  setupOwnerHandler = &owner;
  HICON icon = LoadIconA(nullptr, IDI_WINLOGO);
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // Never shown: it only owns the dialog, and its destruction ends the run.
  // Registering copies the class record.
  WNDCLASSA ownerClass{};
  return registerAndCreateWindow(ownerClass, "config", "", nullptr, 0, 0, 0, brush, cursor, icon, WS_OVERLAPPEDWINDOW,
                                 0, 0, 10, 10, nullptr, nullptr, instance, setupOwnerEntry, nullptr);
}

bool Win32Platform::runSetupDialog(WindowHandle owner, MessageHandler& dialog) {
  setupDialogHandler = &dialog;
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(kSetupDialogResource), static_cast<HWND>(owner), setupDialogEntry,
                         0) != -1;
}

void Win32Platform::endDialog(WindowHandle dialog, MessageLong result) { EndDialog(static_cast<HWND>(dialog), result); }

void Win32Platform::setButtonCheck(WindowHandle dialog, int controlId, bool checked) {
  SendDlgItemMessageA(static_cast<HWND>(dialog), controlId, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
