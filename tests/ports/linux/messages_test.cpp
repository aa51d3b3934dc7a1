// The Linux port's message queue: input in the order it came, at most 64
// messages waiting, a mouse move replacing one still waiting at the end,
// the quit taken before any input, and waiting that ends when nothing can
// come any more. The source that waiting moves events from, the setup's
// toolkit, is scripted here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports/linux/linux_platform.h"

namespace {

WindowMessage key(MessageParam code) { return {nullptr, kWmKeyDown, code, 0}; }
WindowMessage move(int x, int y) { return {nullptr, kWmMouseMove, 0, static_cast<MessageLong>(x | y << 16)}; }

std::string describe(const WindowMessage& m) {
  return std::to_string(m.message) + ":" + std::to_string(m.wParam) + ":" + std::to_string(m.lParam);
}

std::vector<std::string> takeAll(MessageQueue& queue) {
  std::vector<std::string> taken;
  WindowMessage message;
  while (queue.take(message)) taken.push_back(describe(message));
  return taken;
}

std::vector<std::string> described(const std::vector<WindowMessage>& messages) {
  std::vector<std::string> result;
  for (const WindowMessage& m : messages) result.push_back(describe(m));
  return result;
}

TEST(LinuxMessages, TakenInTheOrderTheyCameAlsoAfterTheRingWraps) {
  MessageQueue queue;
  // Ten at a time, far more than the ring holds in all.
  for (MessageParam first = 0; first < 200; first += 10) {
    std::vector<WindowMessage> posted;
    for (MessageParam code = first; code < first + 10; ++code) posted.push_back(key(code));
    for (const WindowMessage& m : posted) queue.post(m);
    ASSERT_EQ(takeAll(queue), described(posted)) << "from " << first;
  }
}

TEST(LinuxMessages, AtMost64WaitAndTheNewestAreDropped) {
  MessageQueue queue;
  std::vector<WindowMessage> kept;
  for (MessageParam code = 0; code < 70; ++code) {
    queue.post(key(code));
    if (code < 64) kept.push_back(key(code));
  }
  EXPECT_EQ(takeAll(queue), described(kept));
}

TEST(LinuxMessages, AMouseMoveReplacesAMoveWaitingAtTheEnd) {
  MessageQueue queue;
  struct Case {
    const char* name;
    std::vector<WindowMessage> posted, taken;
  } cases[] = {
      {"two moves", {move(1, 1), move(2, 2)}, {move(2, 2)}},
      {"moves around a key", {move(1, 1), key(65), move(2, 2), move(3, 3)}, {move(1, 1), key(65), move(3, 3)}},
      {"a key after a move", {move(1, 1), key(65)}, {move(1, 1), key(65)}},
  };
  for (const Case& c : cases) {
    for (const WindowMessage& m : c.posted) queue.post(m);
    EXPECT_EQ(takeAll(queue), described(c.taken)) << c.name;
  }
  // A full queue still takes the newest position of a move at its end.
  std::vector<WindowMessage> expected;
  for (MessageParam code = 0; code < 63; ++code) queue.post(key(code)), expected.push_back(key(code));
  queue.post(move(1, 1));
  queue.post(move(5, 6));
  queue.post(key(99));
  expected.push_back(move(5, 6));
  EXPECT_EQ(takeAll(queue), described(expected));
}

TEST(LinuxMessages, TheQuitIsTakenBeforeInputStillWaiting) {
  MessageQueue queue;
  queue.post(key(65));
  queue.postQuit(7);
  // One quit however often it is posted, with the latest exit code.
  queue.postQuit(3);
  EXPECT_EQ(takeAll(queue), described({{nullptr, kWmQuit, 3, 0}, key(65)}));
}

TEST(LinuxMessages, WaitingMovesEventsInAndEndsWhenNothingCanCome) {
  MessageQueue queue;
  // The toolkit delivers a key on the second wait, then a quit.
  int waits = 0;
  auto setupEvents = [&] {
    ++waits;
    if (waits == 2) queue.post(key(13));
    if (waits == 3) queue.postQuit(5);
    return true;
  };
  WindowMessage message;
  EXPECT_TRUE(waitForMessage(queue, message, setupEvents));
  EXPECT_EQ(describe(message), describe(key(13)));
  EXPECT_FALSE(waitForMessage(queue, message, setupEvents));
  EXPECT_EQ(describe(message), describe({nullptr, kWmQuit, 5, 0}));
  EXPECT_EQ(waits, 3);
  // No toolkit running: the wait would never end, so it ends as a quit.
  EXPECT_FALSE(waitForMessage(queue, message, [] { return false; }));
  EXPECT_EQ(describe(message), describe({nullptr, kWmQuit, 0, 0}));
}

TEST(LinuxMessages, DispatchReachesTheWindowsHandlerAndDestroyReleasesFirst) {
  struct Recorder final : MessageHandler {
    MessageLong handleMessage(WindowHandle, uint32_t message, MessageParam wParam, MessageLong) override {
      calls.push_back("handle " + std::to_string(message) + " " + std::to_string(wParam));
      return 0;
    }
    std::vector<std::string> calls;
  } recorder;
  PlatformWindow window = {&recorder,
                           [](void* calls) { static_cast<std::vector<std::string>*>(calls)->push_back("release"); },
                           &recorder.calls};
  dispatchToWindow({&window, kWmKeyDown, 65, 0});
  dispatchToWindow({nullptr, kWmQuit, 0, 0});  // the quit belongs to no window
  destroyPlatformWindow(&window);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"handle 256 65", "release", "handle 2 0"}));
}

}  // namespace
