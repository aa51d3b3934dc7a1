// A platform for the shell driven by a script: what the display's open
// returns, which messages arrive in which frame, what the user does in the
// setup dialog. Every call the shell makes is recorded, in order, as a line
// of text such as "peek 0x0100" or "check 1004 on". Each test makes its own.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/saver_run.h"
#include "shell/platform.h"

struct PresentedFrame {
  bool sameAsReference;  // equal to the reference run's frame of the same number
  bool borderBlack;      // row 0, row 383, column 0 and column 511 all 0
};

class FakePlatform final : public Platform {
 public:
  std::vector<std::string> calls;

  // Messages that reach the queue just before the message step of frame n
  // (counted from 0); frame 0's arrive before the loop starts.
  std::map<int, std::vector<WindowMessage>> arrivals;
  std::deque<WindowMessage> queue;

  uint32_t now = 1700000000;
  std::string settingsDirectory;
  BackgroundChoice background = BackgroundChoice::fromSettingsFile;
  // What the port gives the saver run as the user's own picture.
  const uint32_t* userPicture = nullptr;

  // The user at the setup dialog: called with the dialog once it is shown.
  std::function<void(WindowHandle dialog)> userAtDialog;
  bool dialogOpens = true;
  bool dialogEnded = false;
  std::map<int, bool> buttonChecks;

  MessageHandler* saverWindow = nullptr;
  MessageHandler* ownerWindow = nullptr;
  MessageHandler* dialog = nullptr;

  void deliverArrivals(int frame);
  void record(const std::string& call) { calls.push_back(call); }

  bool peekMessage(WindowMessage& message) override;
  bool getMessage(WindowMessage& message) override;
  void translateAndDispatchMessage(const WindowMessage& message) override;
  MessageLong defaultWindowProc(WindowHandle window, uint32_t message, MessageParam wParam,
                                MessageLong lParam) override;
  void postQuitMessage(int exitCode) override;
  void destroyWindow(WindowHandle window) override;
  uint32_t calendarTime() override { return now; }
  // kelvo.ini in settingsDirectory.
  SettingsFileBytes readSettingsFile() override;
  bool saveSettingsFile(const SettingsFileBytes& bytes) override;
  void hideCursor() override;
  BackgroundChoice backgroundForRun() override { return background; }
  const uint32_t* userPictureForRun() override;
  void showMessageBox(WindowHandle owner, const char* text, const char* caption) override;
  WindowHandle createSetupOwnerWindow(MessageHandler& owner) override;
  bool runSetupDialog(WindowHandle owner, MessageHandler& dialogHandler) override;
  void endDialog(WindowHandle dialogWindow, MessageLong result) override;
  void setButtonCheck(WindowHandle dialogWindow, int controlId, bool checked) override;
};

// The saver's display on the fake platform: it records its calls there,
// delivers the script's messages when the loop pumps, and checks every frame
// shown against a reference run, stepped alongside in whole plain passes.
class FakeDisplay final : public DisplayDevice {
 public:
  explicit FakeDisplay(FakePlatform& platform) : platform(platform) {}

  bool openSucceeds = true;
  // When set, each frame shown is compared with this run's next frame.
  std::optional<SaverRun> reference;
  std::vector<PresentedFrame> frames;
  // A loop that runs past this is stopped and the test fails.
  int frameLimit = 200;

  WindowHandle open(MessageHandler& saverWindow, const char* title, int width, int height, int bitsPerPixel) override;
  int32_t waitForVerticalBlank() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override;
  void close() override;

 private:
  FakePlatform& platform;
};

// Window handles the fake hands out.
WindowHandle fakeSaverWindow();
WindowHandle fakeOwnerWindow();
WindowHandle fakeDialogWindow();

// "0x0100" for 0x100.
std::string hex(uint32_t value);
