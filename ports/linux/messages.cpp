// The thread's message queue, and the windows that messages reach.
#include "ports/linux/linux_platform.h"

// A move directly behind a queued move overwrites it, so a run of moves takes one slot, while a
// press between two moves keeps both. The merge precedes the capacity test, so it still works in a
// full ring, where other messages are dropped.
void MessageQueue::post(const WindowMessage& message) {
  if (message.message == kWmMouseMove && count > 0) {
    WindowMessage& newest = ring[(first + count - 1) % kCapacity];
    if (newest.message == kWmMouseMove) {
      newest = message;
      return;
    }
  }
  if (count == kCapacity) return;
  ring[(first + count) % kCapacity] = message;
  count += 1;
}

void MessageQueue::postQuit(int exitCode) {
  quitPosted = true;
  quitExitCode = exitCode;
}

// A posted quit overtakes whatever the ring holds and is handed out once; the ring's messages stay
// for later calls.
bool MessageQueue::take(WindowMessage& message) {
  if (quitPosted) {
    quitPosted = false;
    message = WindowMessage{nullptr, kWmQuit, static_cast<MessageParam>(quitExitCode), 0};
    return true;
  }
  if (count == 0) return false;
  message = ring[first];
  first = (first + 1) % kCapacity;
  count -= 1;
  return true;
}

bool waitForMessage(MessageQueue& queue, WindowMessage& message, const std::function<bool()>& waitForEvents) {
  while (!queue.take(message)) {
    // With no source of events left, waiting would never end: treat it as
    // the quit that can no longer come.
    if (!waitForEvents()) {
      message = WindowMessage{nullptr, kWmQuit, 0, 0};
      break;
    }
  }
  return message.message != kWmQuit;
}

void dispatchToWindow(const WindowMessage& message) {
  if (message.window == nullptr) return;
  auto* window = static_cast<PlatformWindow*>(message.window);
  window->handler->handleMessage(message.window, message.message, message.wParam, message.lParam);
}

// The release callback runs before the handler hears kWmDestroy, and the window's handler is still
// read afterwards, so release must not free the window itself.
void destroyPlatformWindow(WindowHandle handle) {
  if (handle == nullptr) return;
  auto* window = static_cast<PlatformWindow*>(handle);
  if (window->release != nullptr) window->release(window->context);
  window->handler->handleMessage(handle, kWmDestroy, 0, 0);
}
