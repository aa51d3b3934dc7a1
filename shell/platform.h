// What the shell needs from a platform, declared once. Each port (Win32 +
// DirectDraw, SDL2 + GTK on Linux, and the scripted fake of the tests)
// defines these functions and DisplayDevice's members in its own source
// files and keeps its state there. Handles travel as void*, so no platform
// header reaches the shell.
#pragma once

#include <cstdint>

struct FrameBuffer;

using WindowHandle = void*;
using InstanceHandle = void*;
using MessageParam = uintptr_t;  // the Win32 WPARAM
using MessageLong = intptr_t;    // the Win32 LPARAM and LRESULT
using WindowProc = MessageLong (*)(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam);

// Window messages by their Win32 numbers, with Win32's wParam and lParam.
enum : uint32_t {
  kWmDestroy = 0x0002,
  kWmClose = 0x0010,
  kWmQuit = 0x0012,
  kWmKeyDown = 0x0100,
  kWmKeyUp = 0x0101,
  kWmChar = 0x0102,
  kWmSysKeyDown = 0x0104,
  kWmInitDialog = 0x0110,
  kWmCommand = 0x0111,
  kWmMouseMove = 0x0200,
  kWmLButtonDown = 0x0201,
  kWmLButtonUp = 0x0202,
  kWmRButtonDown = 0x0204,
  kWmMButtonDown = 0x0207,
};

struct WindowMessage {
  WindowHandle window;
  uint32_t message;
  MessageParam wParam;
  MessageLong lParam;
};

// The full-screen display of the saver run: one instance, opened once, and
// closed once, also after a failed open. It holds no data of its own.
class DisplayDevice {
 public:
  // A borderless window over the whole screen, showing width x height at
  // bitsPerPixel, whose messages go to windowProc; null when any step fails.
  WindowHandle open(InstanceHandle instance, WindowProc windowProc, const char* title, int width, int height,
                    int bitsPerPixel);
  // Blocks until the next refresh begins, so that the loop shows one frame
  // per refresh at most and never spins, whether or not the display's own
  // wait holds. The result is the platform's, which the run ignores.
  int32_t waitForVerticalBlank();
  // Puts the 512 x 384 frame on the screen, pixel (x, y) at (x, y).
  void present(const FrameBuffer& frame);
  void close();
};

// Messages of the program's one thread.
bool peekMessage(WindowMessage& message);  // takes one pending message without waiting
bool getMessage(WindowMessage& message);   // waits; false for the quit message
void translateAndDispatchMessage(const WindowMessage& message);
MessageLong defaultWindowProc(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam);
void postQuitMessage(int exitCode);
void destroyWindow(WindowHandle window);

void hideCursor();
// A picture of the user's for the saver run's background, 512 x 384 pixels
// kept until the process ends, or null for none; asked once, as the run
// starts, so that nothing is read for the setup or a letter that ends at once.
const uint32_t* userPictureForRun();
// Modal; returns once the user has dismissed it.
void showMessageBox(WindowHandle owner, const char* text, const char* caption);

// The setup run: an invisible owner window, and the modal dialog of the
// picture choice (controls and ids as in the dialog template).
WindowHandle createSetupOwnerWindow(InstanceHandle instance, WindowProc ownerProc);
// False when the dialog could not be shown at all.
bool runSetupDialog(InstanceHandle instance, WindowHandle owner, WindowProc dialogProc);
void endDialog(WindowHandle dialog, MessageLong result);
void setButtonCheck(WindowHandle dialog, int controlId, bool checked);
