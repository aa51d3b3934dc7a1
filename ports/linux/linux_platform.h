// The Linux port's platform: the thread's messages in a plain queue, the
// windows they are dispatched to, the setup dialog on GTK 3, and what the
// command line asks of the saver run. The saver's displays (sdl_display.h,
// xlib_display.h) post their input into the same queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "shell/platform.h"
#include "sim/grid.h"

// A window handle of this port points at one of these.
struct PlatformWindow {
  MessageHandler* handler;
  // Undoes what the platform made for the window; null when there is nothing.
  void (*release)(void* context);
  void* context;
};

// The thread's message queue: a small ring of input messages, and the quit
// request, which like Win32's is a flag taken before any input still
// waiting. It only holds messages; whoever owns a loop moves events into it.
class MessageQueue {
 public:
  // Queues a message behind those waiting. A mouse move replaces a mouse move
  // still waiting at the end, as the pointer's newest position is all that
  // counts; when the queue is full the message is dropped.
  void post(const WindowMessage& message);
  void postQuit(int exitCode);
  // The quit first, then the oldest message; false when there is none.
  bool take(WindowMessage& message);

 private:
  static constexpr int kCapacity = 64;
  WindowMessage ring[kCapacity] = {};
  int first = 0;
  int count = 0;
  bool quitPosted = false;
  int quitExitCode = 0;
};

// The next message, calling waitForEvents (which moves events into the
// queue) while there is none. A wait that says nothing can ever arrive
// ends it as the quit that can no longer come. False for a quit.
bool waitForMessage(MessageQueue& queue, WindowMessage& message, const std::function<bool()>& waitForEvents);

// Hands the message to its window's handler; a message for no window (the
// quit) goes nowhere.
void dispatchToWindow(const WindowMessage& message);
// Releases what the platform made for the window, then tells its handler.
void destroyPlatformWindow(WindowHandle handle);

class GtkSetup;

class LinuxPlatform final : public Platform {
 public:
  // The saver run's background and picture file (empty for none) as the
  // command line names them.
  LinuxPlatform(BackgroundChoice background, std::string imageFile);
  ~LinuxPlatform();

  MessageQueue& messages() { return queue; }

  bool peekMessage(WindowMessage& message) override { return queue.take(message); }
  bool getMessage(WindowMessage& message) override;
  void translateAndDispatchMessage(const WindowMessage& message) override { dispatchToWindow(message); }
  MessageLong defaultWindowProc(WindowHandle, uint32_t, MessageParam, MessageLong) override { return 0; }
  void postQuitMessage(int exitCode) override { queue.postQuit(exitCode); }
  void destroyWindow(WindowHandle window) override { destroyPlatformWindow(window); }
  uint32_t calendarTime() override;
  SettingsFileBytes readSettingsFile() override;
  bool saveSettingsFile(const SettingsFileBytes& bytes) override;
  // The full-screen display hides the pointer over its windows itself; in
  // another program's window the pointer is that program's business.
  void hideCursor() override {}
  BackgroundChoice backgroundForRun() override { return background; }
  const uint32_t* userPictureForRun() override;
  void showMessageBox(WindowHandle owner, const char* text, const char* caption) override;
  WindowHandle createSetupOwnerWindow(MessageHandler& owner) override;
  bool runSetupDialog(WindowHandle owner, MessageHandler& dialog) override;
  void endDialog(WindowHandle dialog, MessageLong result) override;
  void setButtonCheck(WindowHandle dialog, int controlId, bool checked) override;

 private:
  MessageQueue queue;
  BackgroundChoice background;
  std::string imageFile;
  std::vector<Pixel> userPicture;
  std::unique_ptr<GtkSetup> setup;
};

// Further Win32 message numbers that input turns into.
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmMButtonUp = 0x0208;
constexpr uint32_t kWmMouseWheel = 0x020A;
constexpr uint32_t kWmXButtonDown = 0x020B;
constexpr uint32_t kWmXButtonUp = 0x020C;

// Mouse-button state flags of the mouse messages' wParam.
constexpr MessageParam kMkLButton = 0x0001;
constexpr MessageParam kMkRButton = 0x0002;
constexpr MessageParam kMkShift = 0x0004;
constexpr MessageParam kMkControl = 0x0008;
constexpr MessageParam kMkMButton = 0x0010;
constexpr MessageParam kMkXButton1 = 0x0020;
constexpr MessageParam kMkXButton2 = 0x0040;
