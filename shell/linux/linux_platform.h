// What the saver side (SDL or Xlib) and the GTK setup side of the Linux port
// share: the windows that messages are dispatched to, the thread's message
// queue, and main's choice of where the saver draws.
#pragma once

#include <cstdint>

#include "shell/platform.h"

// A window handle of this port points at one of these.
struct PlatformWindow {
  WindowProc proc;
  // Undoes what the platform made for the window; null when there is nothing.
  void (*release)(PlatformWindow* window);
};

// Queues a message behind those waiting. A mouse move replaces a mouse move
// still waiting at the end, as the pointer's newest position is all that
// counts; when the queue is full the message is dropped.
void postMessage(const WindowMessage& message);

// Moves pending display events into the queue (saver side; nothing before
// the display is open).
void pumpDisplayEvents();

// The saver run draws into this window of another program (an X window id,
// or kRootWindow for the root window) in place of a full-screen window of
// its own; called before the run, once.
void drawIntoWindow(uint32_t window);

// What the process ends with after such a run: the run's result, unless the
// window could not be drawn into, when the status that calls for (0 without
// a display, 1 for a window kelvo cannot draw into, 2 for no such window).
int hostedRunExitStatus(int runResult);

// Blocks until the setup's toolkit has handled at least one event; false
// when it is not running, so nothing could ever arrive.
bool waitForSetupEvents();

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
