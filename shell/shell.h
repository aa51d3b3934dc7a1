// The shell, written once over the platform interface: start-up and the
// command letter, the saver run with its frame loop and input rules, and the
// setup dialog's logic.
#pragma once

#include <cstdint>

#include "shell/platform.h"

// Raised by one for each quit event, never lowered; non-zero ends the loop.
extern uint8_t quitRequested;
extern WindowMessage lastMessage;
extern WindowHandle setupOwnerWindow;

// The option letter behind the program path: for "P /s" or "\"P\" /s" it is
// 's'; NUL when there is none. Never reads past the terminating NUL.
char readCommandLetter(const char* commandLine);

// Start-up: setup for c or C, the saver for s, S or none, 0 for anything else.
int runProgram(InstanceHandle instance, const char* commandLine);

// The whole saver run; returns the wParam of the last message the loop took.
int runSaver(InstanceHandle instance);
MessageLong saverWindowProc(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam);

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

int runSetup(InstanceHandle instance);
MessageLong setupDialogProc(WindowHandle dialog, uint32_t message, MessageParam wParam, MessageLong lParam);
MessageLong setupOwnerProc(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam);
void refreshDialog(WindowHandle dialog);
