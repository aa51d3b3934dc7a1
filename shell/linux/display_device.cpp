// The port's one display: the saver's own full-screen window, or, when main
// has named a window of another program, that window. The choice is made
// once, before the run, and every display call of the shell follows it.
#include "shell/linux/display_paths.h"
#include "shell/linux/ending_signals.h"
#include "shell/linux/linux_platform.h"

namespace {

bool hosted;
uint32_t hostedWindow;
}  // namespace

void drawIntoWindow(uint32_t window) {
  hosted = true;
  hostedWindow = window;
}

WindowHandle DisplayDevice::open(InstanceHandle, WindowProc windowProc, const char* title, int, int, int) {
  // Asked to end before anything is shown: the run ends without frames, with 0.
  if (endingSignalArrived()) return nullptr;
  return hosted ? openHostedWindow(windowProc, hostedWindow) : openFullScreen(windowProc, title);
}

int32_t DisplayDevice::waitForVerticalBlank() { return hosted ? waitForHostedFrame() : waitForFullScreenRefresh(); }

void DisplayDevice::present(const FrameBuffer& frame) {
  if (hosted) {
    presentHosted(frame);
  } else {
    presentFullScreen(frame);
  }
}

void DisplayDevice::close() {
  if (hosted) {
    closeHostedWindow();
  } else {
    closeFullScreen();
  }
}

void pumpDisplayEvents() {
  if (hosted) {
    pumpHostedEvents();
  } else {
    pumpFullScreenEvents();
  }
}

void hideCursor() {
  // In another program's window the pointer is that program's business.
  if (!hosted) hideFullScreenCursor();
}
