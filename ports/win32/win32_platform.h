// The Win32 port: the platform operations on Win32, and the helpers that
// the saver window and the setup's owner window share.
#pragma once

#include <windows.h>

#include "shell/platform.h"

class Win32Platform final : public Platform {
 public:
  explicit Win32Platform(HINSTANCE instance) : instance(instance) {}

  bool peekMessage(WindowMessage& message) override;
  bool getMessage(WindowMessage& message) override;
  void translateAndDispatchMessage(const WindowMessage& message) override;
  MessageLong defaultWindowProc(WindowHandle window, uint32_t message, MessageParam wParam,
                                MessageLong lParam) override;
  void postQuitMessage(int exitCode) override;
  void destroyWindow(WindowHandle window) override;
  uint32_t calendarTime() override;
  SettingsFileBytes readSettingsFile() override;
  bool saveSettingsFile(const SettingsFileBytes& bytes) override;
  void hideCursor() override;
  // The Windows saver has no command line beyond its letter.
  BackgroundChoice backgroundForRun() override { return BackgroundChoice::fromSettingsFile; }
  // The Windows saver's background is one of the built-in pictures.
  const uint32_t* userPictureForRun() override { return nullptr; }
  void showMessageBox(WindowHandle owner, const char* text, const char* caption) override;
  WindowHandle createSetupOwnerWindow(MessageHandler& owner) override;
  bool runSetupDialog(WindowHandle owner, MessageHandler& dialog) override;
  void endDialog(WindowHandle dialog, MessageLong result) override;
  void setButtonCheck(WindowHandle dialog, int controlId, bool checked) override;

 private:
  HINSTANCE instance;
};

// Fills windowClass, registers it and creates one window of it. Null when
// the class cannot be registered (for example, a name already taken) or the
// window cannot be created.
HWND registerAndCreateWindow(WNDCLASSA& windowClass, const char* className, const char* title, const char* menuName,
                             int classExtraBytes, int windowExtraBytes, UINT classStyle, HBRUSH background,
                             HCURSOR cursor, HICON icon, DWORD windowStyle, int x, int y, int width, int height,
                             HWND parent, HMENU menu, HINSTANCE instance, WNDPROC windowProc, void* creationParameter);

// Resource numbers of kelvo.rc.
constexpr WORD kSetupDialogResource = 101;
constexpr WORD kIconResource = 103;
