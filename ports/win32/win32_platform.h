// The Win32 port: the platform operations on Win32, the setup dialog as a
// view of the shell's model (setup_dialog.cpp), and the helper that the
// saver window and the setup's owner window share.
#pragma once

#include <windows.h>

#include "shell/platform.h"

class Win32Platform final : public Platform {
 public:
  explicit Win32Platform(HINSTANCE instance) : instance(instance) {}

  uint32_t calendarTime() override;
  SettingsFileBytes readSettingsFile() override;
  bool saveSettingsFile(const SettingsFileBytes& bytes) override;
  void hideCursor() override;
  // The Windows saver has no command line beyond its letter.
  BackgroundChoice backgroundForRun() override { return BackgroundChoice::fromSettingsFile; }
  // The Windows saver's background is one of the built-in pictures.
  const uint32_t* userPictureForRun() override { return nullptr; }
  void showMessageBox(const char* text, const char* caption) override;
  bool runSetupDialog(SetupModel& model) override;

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

// The setup run's dialog on the model: an invisible owner window, the modal
// dialog of template KELVO_SETUP_DIALOG on it, and the owner's messages
// until the quit that its destruction posts. False when the dialog could not
// be shown.
bool runSetupDialog(HINSTANCE instance, SetupModel& model);
