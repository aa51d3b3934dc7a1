// The thread's message queue: a small ring of input messages fed from SDL
// events, and the quit request, which like Win32's is a flag taken before
// any input still waiting.
#include "shell/linux/linux_platform.h"

namespace {

constexpr int kQueueCapacity = 64;
WindowMessage queue[kQueueCapacity];
int queueFirst;
int queueCount;

bool quitPosted;
int quitExitCode;

bool takeMessage(WindowMessage& message) {
  if (quitPosted) {
    quitPosted = false;
    message = WindowMessage{nullptr, kWmQuit, static_cast<MessageParam>(quitExitCode), 0};
    return true;
  }
  if (queueCount == 0) return false;
  message = queue[queueFirst];
  queueFirst = (queueFirst + 1) % kQueueCapacity;
  queueCount -= 1;
  return true;
}

}  // namespace

void postMessage(const WindowMessage& message) {
  if (message.message == kWmMouseMove && queueCount > 0) {
    WindowMessage& newest = queue[(queueFirst + queueCount - 1) % kQueueCapacity];
    if (newest.message == kWmMouseMove) {
      newest = message;
      return;
    }
  }
  if (queueCount == kQueueCapacity) return;
  queue[(queueFirst + queueCount) % kQueueCapacity] = message;
  queueCount += 1;
}

void postQuitMessage(int exitCode) {
  quitPosted = true;
  quitExitCode = exitCode;
}

bool peekMessage(WindowMessage& message) {
  pumpDisplayEvents();
  return takeMessage(message);
}

bool getMessage(WindowMessage& message) {
  while (!takeMessage(message)) {
    // With no source of events left, waiting would never end: treat it as
    // the quit that can no longer come.
    if (!waitForSetupEvents()) {
      message = WindowMessage{nullptr, kWmQuit, 0, 0};
      break;
    }
  }
  return message.message != kWmQuit;
}

void translateAndDispatchMessage(const WindowMessage& message) {
  if (message.window == nullptr) return;
  auto* window = static_cast<PlatformWindow*>(message.window);
  window->proc(message.window, message.message, message.wParam, message.lParam);
}

MessageLong defaultWindowProc(WindowHandle, uint32_t, MessageParam, MessageLong) { return 0; }

void destroyWindow(WindowHandle handle) {
  if (handle == nullptr) return;
  auto* window = static_cast<PlatformWindow*>(handle);
  if (window->release != nullptr) window->release(window);
  window->proc(handle, kWmDestroy, 0, 0);
}
