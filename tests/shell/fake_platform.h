// A platform for the shell driven by a script: what the display's open
// returns, which messages arrive in which frame, what the user does in the
// setup dialog. Every call the shell makes is recorded, in order, as a line
// of text such as "peek 0x0100" or "check 1004 on".
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/platform.h"

struct PresentedFrame {
  int16_t cycleCounter;  // the cross-fade's position when the frame was shown
  bool matchesShading;   // equal to a fresh shading of the inputs as they stand
  bool borderBlack;      // row 0, row 383, column 0 and column 511 all 0
  bool overUserPicture;  // the background was the port's user picture
};

struct FakePlatform {
  std::vector<std::string> calls;

  bool openSucceeds = true;
  // Messages that reach the queue just before the message step of frame n
  // (counted from 0); frame 0's arrive before the loop starts.
  std::map<int, std::vector<WindowMessage>> arrivals;
  std::deque<WindowMessage> queue;
  int framesPresented = 0;
  std::vector<PresentedFrame> frames;
  // A loop that runs past this is stopped and the test fails.
  int frameLimit = 200;

  std::string settingsDirectory;
  // What the port gives the saver run as the user's own picture.
  const uint32_t* userPicture = nullptr;

  // The user at the setup dialog: called with the dialog once it is shown.
  std::function<void(WindowHandle dialog)> userAtDialog;
  bool dialogOpens = true;
  bool dialogEnded = false;
  std::map<int, bool> buttonChecks;

  WindowProc saverProc = nullptr;
  WindowProc ownerProc = nullptr;
  WindowProc dialogProc = nullptr;
};

extern FakePlatform fake;

// Fresh script, and the shell's program-wide state back to a new process's.
void resetFake();

// Window handles the fake hands out.
WindowHandle fakeSaverWindow();
WindowHandle fakeOwnerWindow();
WindowHandle fakeDialogWindow();

// "0x0100" for 0x100.
std::string hex(uint32_t value);
