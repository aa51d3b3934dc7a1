// The platform operations of the shell on Win32.
#include "ports/files/settings_directory.h"
#include "ports/win32/win32_platform.h"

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

uint32_t Win32Platform::calendarTime() { return ::calendarTime(); }

SettingsFileBytes Win32Platform::readSettingsFile() { return ::readSettingsFile(); }

bool Win32Platform::saveSettingsFile(const SettingsFileBytes& bytes) { return ::saveSettingsFile(bytes); }

void Win32Platform::hideCursor() { ShowCursor(FALSE); }

void Win32Platform::showMessageBox(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

bool Win32Platform::runSetupDialog(SetupModel& model) { return ::runSetupDialog(instance, model); }
