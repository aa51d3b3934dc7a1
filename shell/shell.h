// The shell, written once over the platform interface: start-up and the
// command letter, the saver run with its frame loop and input rules, and the
// setup dialog's logic. Its state lives in the runs it makes.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "shell/platform.h"

// The option letter behind the program path: for "P /s" or "\"P\" /s" it is
// 's'; NUL when there is none. Never reads past the terminating NUL.
char readCommandLetter(const char* commandLine);

// What a command line without a letter asks for. Windows runs a .scr with
// none for Explorer's "Configure" and documents it as the settings dialog;
// the Linux program, started by hand or by a daemon, runs the saver.
enum class WithoutLetter { runsSaver, opensSetup };

// Start-up: setup for c or C, the saver on display for s or S, what
// withoutLetter says for none, 0 for anything else.
int runProgram(Platform& platform, DisplayDevice& display, const char* commandLine, WithoutLetter withoutLetter);

// The whole saver run; returns the wParam of the last message the loop took.
int runSaver(Platform& platform, DisplayDevice& display);

// The saver window's procedure: the input rules that end the run.
class SaverWindow final : public MessageHandler {
 public:
  explicit SaverWindow(Platform& platform) : platform(platform) {}
  MessageLong handleMessage(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) override;

  // Raised by one for each quit event, never lowered; non-zero ends the loop.
  uint8_t quitRequested = 0;

 private:
  Platform& platform;
};

// Dialog control ids.
enum : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbout = 3,
  kIdKelvo = 1003,
  kIdCheckers = 1004,
  kIdNorvaLogo = 1005,
  kIdCycleImages = 1006,
  kIdFirstDot = 1007,
  kIdLastDot = 1031,
};

// The setup run on settings as loaded; returns the quit message's wParam.
int runSetup(Platform& platform, SaverSettings settings);

// The setup's invisible owner window, whose destruction ends the setup run.
class SetupOwner final : public MessageHandler {
 public:
  explicit SetupOwner(Platform& platform) : platform(platform) {}
  MessageLong handleMessage(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) override;

 private:
  Platform& platform;
};

// The dialog's procedure: the choice shown and changed, saved by OK, which
// closes the dialog and its owner, as Cancel does.
class SetupDialog final : public MessageHandler {
 public:
  SetupDialog(Platform& platform, SaverSettings settings, WindowHandle owner)
      : settings(settings), platform(platform), owner(owner) {}
  MessageLong handleMessage(WindowHandle dialog, uint32_t message, MessageParam wParam, MessageLong lParam) override;
  // The marks of the picture buttons as settings say.
  void refresh(WindowHandle dialog);

  SaverSettings settings;

 private:
  void close(WindowHandle dialog);

  Platform& platform;
  WindowHandle owner;
};
