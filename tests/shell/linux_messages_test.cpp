// The Linux port's message queue: input in the order it came, at most 64
// messages waiting, a mouse move replacing one still waiting at the end,
// the quit taken before any input, and waiting that ends when nothing can
// come any more. The queue's sources, SDL events and the setup's toolkit,
// are scripted here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/linux/linux_platform.h"

namespace {

std::function<void()> displayEvents;  // what pumpDisplayEvents posts
std::function<bool()> setupEvents;    // what waitForSetupEvents does

WindowMessage key(MessageParam code) { return {nullptr, kWmKeyDown, code, 0}; }
WindowMessage move(int x, int y) { return {nullptr, kWmMouseMove, 0, static_cast<MessageLong>(x | y << 16)}; }

std::string describe(const WindowMessage& m) {
  return std::to_string(m.message) + ":" + std::to_string(m.wParam) + ":" + std::to_string(m.lParam);
}

std::vector<std::string> takeAll() {
  std::vector<std::string> taken;
  WindowMessage message;
  while (peekMessage(message)) taken.push_back(describe(message));
  return taken;
}

std::vector<std::string> described(const std::vector<WindowMessage>& messages) {
  std::vector<std::string> result;
  for (const WindowMessage& m : messages) result.push_back(describe(m));
  return result;
}

class LinuxMessages : public testing::Test {
 protected:
  void SetUp() override {
    displayEvents = nullptr;
    setupEvents = [] { return false; };
    takeAll();
  }
  void TearDown() override { takeAll(); }
};

}  // namespace

void pumpDisplayEvents() {
  if (displayEvents) displayEvents();
}

bool waitForSetupEvents() { return setupEvents(); }

TEST_F(LinuxMessages, TakenInTheOrderTheyCameAlsoAfterTheRingWraps) {
  // Ten at a time, far more than the ring holds in all.
  for (MessageParam first = 0; first < 200; first += 10) {
    std::vector<WindowMessage> posted;
    for (MessageParam code = first; code < first + 10; ++code) posted.push_back(key(code));
    for (const WindowMessage& m : posted) postMessage(m);
    ASSERT_EQ(takeAll(), described(posted)) << "from " << first;
  }
}

TEST_F(LinuxMessages, AtMost64WaitAndTheNewestAreDropped) {
  std::vector<WindowMessage> kept;
  for (MessageParam code = 0; code < 70; ++code) {
    postMessage(key(code));
    if (code < 64) kept.push_back(key(code));
  }
  EXPECT_EQ(takeAll(), described(kept));
}

TEST_F(LinuxMessages, AMouseMoveReplacesAMoveWaitingAtTheEnd) {
  struct Case {
    const char* name;
    std::vector<WindowMessage> posted, taken;
  } cases[] = {
      {"two moves", {move(1, 1), move(2, 2)}, {move(2, 2)}},
      {"moves around a key", {move(1, 1), key(65), move(2, 2), move(3, 3)}, {move(1, 1), key(65), move(3, 3)}},
      {"a key after a move", {move(1, 1), key(65)}, {move(1, 1), key(65)}},
  };
  for (const Case& c : cases) {
    for (const WindowMessage& m : c.posted) postMessage(m);
    EXPECT_EQ(takeAll(), described(c.taken)) << c.name;
  }
  // A full queue still takes the newest position of a move at its end.
  std::vector<WindowMessage> expected;
  for (MessageParam code = 0; code < 63; ++code) postMessage(key(code)), expected.push_back(key(code));
  postMessage(move(1, 1));
  postMessage(move(5, 6));
  postMessage(key(99));
  expected.push_back(move(5, 6));
  EXPECT_EQ(takeAll(), described(expected));
}

TEST_F(LinuxMessages, TheQuitIsTakenBeforeInputStillWaiting) {
  postMessage(key(65));
  postQuitMessage(7);
  // One quit however often it is posted, with the latest exit code.
  postQuitMessage(3);
  EXPECT_EQ(takeAll(), described({{nullptr, kWmQuit, 3, 0}, key(65)}));
}

TEST_F(LinuxMessages, PeekTakesInWhatTheDisplayHasPendingFirst) {
  postMessage(key(1));
  displayEvents = [] { postMessage(key(2)); };
  WindowMessage message;
  ASSERT_TRUE(peekMessage(message));
  EXPECT_EQ(describe(message), describe(key(1)));
  displayEvents = nullptr;
  EXPECT_EQ(takeAll(), described({key(2)}));
}

TEST_F(LinuxMessages, GetWaitsForTheSetupAndEndsWhenNothingCanCome) {
  // The toolkit delivers a key on the second wait, then a quit.
  int waits = 0;
  setupEvents = [&waits] {
    ++waits;
    if (waits == 2) postMessage(key(13));
    if (waits == 3) postQuitMessage(5);
    return true;
  };
  WindowMessage message;
  EXPECT_TRUE(getMessage(message));
  EXPECT_EQ(describe(message), describe(key(13)));
  EXPECT_FALSE(getMessage(message));
  EXPECT_EQ(describe(message), describe({nullptr, kWmQuit, 5, 0}));
  EXPECT_EQ(waits, 3);
  // No toolkit running: the wait would never end, so it ends as a quit.
  setupEvents = [] { return false; };
  EXPECT_FALSE(getMessage(message));
  EXPECT_EQ(describe(message), describe({nullptr, kWmQuit, 0, 0}));
}

TEST_F(LinuxMessages, DispatchReachesTheWindowsProcedureAndDestroyReleasesFirst) {
  static std::vector<std::string> calls;
  calls.clear();
  PlatformWindow window = {[](WindowHandle, uint32_t message, MessageParam wParam, MessageLong) -> MessageLong {
                             calls.push_back("proc " + std::to_string(message) + " " + std::to_string(wParam));
                             return 0;
                           },
                           [](PlatformWindow*) { calls.push_back("release"); }};
  translateAndDispatchMessage({&window, kWmKeyDown, 65, 0});
  translateAndDispatchMessage({nullptr, kWmQuit, 0, 0});  // the quit belongs to no window
  destroyWindow(&window);
  EXPECT_EQ(calls, (std::vector<std::string>{"proc 256 65", "release", "proc 2 0"}));
}
