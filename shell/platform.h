// What the shell needs from a platform, declared once: the saver's display,
// one object per way of presenting the frame, and the platform itself: the
// thread's messages, windows, the setup dialog and a message box. Each port
// (Win32 + DirectDraw, SDL2 + Xlib + GTK on Linux, and the scripted fake of
// the tests) implements them in its own files and keeps its state in its
// objects; main builds the ones it needs. Handles travel as void*, so no
// platform header reaches the shell.
#pragma once

#include <cstdint>

#include "settings/settings.h"

struct FrameBuffer;

using WindowHandle = void*;
using MessageParam = uintptr_t;  // the Win32 WPARAM
using MessageLong = intptr_t;    // the Win32 LPARAM and LRESULT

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

// What a window's messages are handed to: the window procedure of the
// saver window, the setup dialog or its owner.
class MessageHandler {
 public:
  virtual MessageLong handleMessage(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) = 0;

 protected:
  ~MessageHandler() = default;
};

// The full-screen display of the saver run: opened once, and closed once,
// also after a failed open.
class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;
  // A borderless window over the whole screen, showing width x height at
  // bitsPerPixel, whose messages go to saverWindow; null when any step fails.
  virtual WindowHandle open(MessageHandler& saverWindow, const char* title, int width, int height,
                            int bitsPerPixel) = 0;
  // Blocks until the refresh that the next step's frame is for begins (the
  // next one, or with a scaled frame on a fast display the k-th, see
  // run/pacing.h), so that the loop shows one frame per refresh at most,
  // computes nothing for the refreshes between and never spins, whether or
  // not the display's own wait holds. The result is the platform's, which
  // the run ignores.
  virtual int32_t waitForVerticalBlank() = 0;
  // Puts the 512 x 384 frame on the screen, pixel (x, y) at (x, y).
  virtual void present(const FrameBuffer& frame) = 0;
  // Moves what the display has seen since the last call (input, a window
  // closed or resized) into the thread's messages, without waiting.
  virtual void pumpEvents() = 0;
  virtual void close() = 0;
};

// The rest of what the shell asks of the platform.
class Platform {
 public:
  // Messages of the program's one thread.
  virtual bool peekMessage(WindowMessage& message) = 0;  // takes one pending message without waiting
  virtual bool getMessage(WindowMessage& message) = 0;   // waits; false for the quit message
  virtual void translateAndDispatchMessage(const WindowMessage& message) = 0;
  virtual MessageLong defaultWindowProc(WindowHandle window, uint32_t message, MessageParam wParam,
                                        MessageLong lParam) = 0;
  virtual void postQuitMessage(int exitCode) = 0;
  virtual void destroyWindow(WindowHandle window) = 0;

  // The calendar time in whole seconds since 1970: a run's seed.
  virtual uint32_t calendarTime() = 0;
  // The first bytes of kelvo.ini where the platform keeps it; none when
  // there is no such place or no regular file there. Never blocks.
  virtual SettingsFileBytes readSettingsFile() = 0;
  // Puts bytes in kelvo.ini's place (made first where it may be missing) so
  // that a failed save keeps the earlier file. False when it could not be
  // written; the caller tells the user.
  virtual bool saveSettingsFile(const SettingsFileBytes& bytes) = 0;

  virtual void hideCursor() = 0;
  // The background that this process's command line names for the saver
  // run, laid over the settings file's.
  virtual BackgroundChoice backgroundForRun() = 0;
  // A picture of the user's for the saver run's background, 512 x 384 pixels
  // kept as long as the platform, or null for none; asked once, as the run
  // starts, so that nothing is read for the setup or a letter that ends at once.
  virtual const uint32_t* userPictureForRun() = 0;
  // Modal; returns once the user has dismissed it.
  virtual void showMessageBox(WindowHandle owner, const char* text, const char* caption) = 0;

  // The setup run: an invisible owner window, and the modal dialog of the
  // picture choice (controls and ids as in the dialog template).
  virtual WindowHandle createSetupOwnerWindow(MessageHandler& owner) = 0;
  // False when the dialog could not be shown at all.
  virtual bool runSetupDialog(WindowHandle owner, MessageHandler& dialog) = 0;
  virtual void endDialog(WindowHandle dialog, MessageLong result) = 0;
  virtual void setButtonCheck(WindowHandle dialog, int controlId, bool checked) = 0;

 protected:
  ~Platform() = default;
};
