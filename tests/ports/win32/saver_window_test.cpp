// The saver window as Windows runs it: its messages as saver events, by a
// table, and a real window whose message step takes one message a frame,
// hands every message on to the default procedure (a close destroys the
// window) and whose destruction ends the run through a quit message that
// a later step takes.
#include "ports/win32/saver_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ports/win32/win32_events.h"

namespace {

struct MessageCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::optional<SaverEvent> expected;
};

class SaverWindowEventTest : public testing::TestWithParam<MessageCase> {};

TEST_P(SaverWindowEventTest, IsTheEventTheMessageMeans) {
  const MessageCase& c = GetParam();
  std::optional<SaverEvent> event = saverEventOf(c.message, c.wParam, c.lParam, nullptr);
  ASSERT_EQ(event.has_value(), c.expected.has_value());
  if (!event) return;
  EXPECT_EQ(event->kind, c.expected->kind);
  EXPECT_EQ(event->code, c.expected->code);
  EXPECT_EQ(event->button, c.expected->button);
  EXPECT_EQ(event->x, c.expected->x);
  EXPECT_EQ(event->y, c.expected->y);
}

constexpr std::optional<SaverEvent> kNothing = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Win32, SaverWindowEventTest,
    testing::Values(MessageCase{"KeyDown", WM_KEYDOWN, 0x41, 1, keyPressed(0x41)},
                    MessageCase{"SysKeyDown", WM_SYSKEYDOWN, 0x79, 1, systemKeyPressed(0x79)},
                    MessageCase{"KeyUp", WM_KEYUP, 0x41, 1, kNothing}, MessageCase{"Char", WM_CHAR, 'a', 1, kNothing},
                    MessageCase{"Left", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(256, 192),
                                buttonPressed(MouseButton::left, MK_LBUTTON)},
                    MessageCase{"RightWithShift", WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, 0,
                                buttonPressed(MouseButton::right, MK_RBUTTON | MK_SHIFT)},
                    MessageCase{"Middle", WM_MBUTTONDOWN, MK_MBUTTON, 0,
                                buttonPressed(MouseButton::middle, MK_MBUTTON)},
                    MessageCase{"Extra", WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), 0,
                                buttonPressed(MouseButton::other, MK_XBUTTON1)},
                    MessageCase{"LeftUp", WM_LBUTTONUP, 0, 0, kNothing},
                    MessageCase{"RightUp", WM_RBUTTONUP, 0, 0, kNothing},
                    MessageCase{"Wheel", WM_MOUSEWHEEL, 0, 0, kNothing}, MessageCase{"Close", WM_CLOSE, 0, 0, kNothing},
                    MessageCase{"Move", WM_MOUSEMOVE, 0, MAKELPARAM(254, 193), pointerMoved(254, 193, 0)},
                    // A negative client coordinate reads as a large unsigned one.
                    MessageCase{"MoveNegative", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0xFFFF, 192),
                                pointerMoved(0xFFFF, 192, MK_LBUTTON)}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

class SaverWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    window = saverWindow.open("k.e.l.v.o test", 64, 48);
    ASSERT_NE(window, nullptr);
    // What Windows sends while the window appears goes first. The pointer
    // is never placed, so that no move that the window system makes up
    // counts here.
    for (int i = 0; i < 50; ++i) takeMessageStep();
    ASSERT_FALSE(input.ended());
  }
  // The window, its class and whatever its end left in the queue (a quit
  // message above all) go, so that the next test starts afresh.
  void TearDown() override {
    saverWindow.detach();
    if (IsWindow(window)) DestroyWindow(window);
    MSG left;
    while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
    UnregisterClassA("main", GetModuleHandleA(nullptr));
  }
  // The frame loop's message step, and its events taken as the loop takes them.
  void takeMessageStep() {
    SaverEvents events;
    saverWindow.takeOneMessage(events);
    input.take(events);
  }
  SaverInput input;
  Win32SaverWindow saverWindow{GetModuleHandleA(nullptr)};
  HWND window = nullptr;
};

// One message a frame: ten that do not end the run take ten steps, the
// key after them the eleventh.
TEST_F(SaverWindowTest, TakesOneMessageAStepInQueueOrder) {
  for (int i = 0; i < 10; ++i) PostMessageA(window, WM_KEYUP, 0x30 + i, 0xC0000001);
  PostMessageA(window, WM_SYSKEYDOWN, 0x79, 1);
  PostMessageA(window, WM_KEYDOWN, 'Q', 1);
  for (int step = 0; step < 11; ++step) {
    takeMessageStep();
    EXPECT_FALSE(input.ended()) << "step " << step;
  }
  takeMessageStep();
  EXPECT_TRUE(input.ended());
  EXPECT_EQ(input.exitCode(), 'Q');
}

// A close goes to the default procedure, which destroys the window; its
// destruction posts the quit, taken by a later step as the window closed.
TEST_F(SaverWindowTest, ACloseEndsTheRunThroughTheQuitMessage) {
  PostMessageA(window, WM_CLOSE, 0, 0);
  takeMessageStep();
  EXPECT_FALSE(IsWindow(window)) << "the default procedure did not destroy the window";
  EXPECT_FALSE(input.ended()) << "the quit came with the destruction, not after it; exit " << input.exitCode();
  for (int i = 0; i < 50 && !input.ended(); ++i) takeMessageStep();
  EXPECT_TRUE(input.ended());
  EXPECT_EQ(input.exitCode(), 0);
}

}  // namespace
