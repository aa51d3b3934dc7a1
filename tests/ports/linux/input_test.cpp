// SDL's input as the saver's events, by a table: which events mean what,
// the state flags of the buttons and modifiers held, and pointer positions
// in the frame of the window they come from.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ports/linux/sdl/sdl_events.h"

namespace {

SDL_Event keyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event button(Uint32 type, Uint8 which, int x = 0, int y = 0) {
  SDL_Event event{};
  event.type = type;
  event.button.button = which;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event motion(int x, int y, Uint32 state = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.state = state;
  return event;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

SDL_Event ofType(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

struct InputCase {
  const char* name;
  SDL_Event event;
  Uint32 buttonsHeldBefore;
  SDL_Keymod modifiers;
  std::optional<SaverEvent> expected;
};

// The window of 1024 x 768 shows the frame at twice its size; a window of
// 1920 x 1080 between bars of 240 columns either side at 2.8125.
const ScreenRect kDouble = fitFrame(1024, 768);
const ScreenRect kWide = fitFrame(1920, 1080);

class SdlInputTest : public testing::TestWithParam<InputCase> {};

TEST_P(SdlInputTest, MeansWhatTheSaverTakesItFor) {
  const InputCase& c = GetParam();
  SdlInput input{c.buttonsHeldBefore, c.modifiers};
  bool wide = std::string(c.name).rfind("Wide", 0) == 0;
  std::optional<SaverEvent> event = saverEventOf(c.event, input, wide ? &kWide : &kDouble);
  ASSERT_EQ(event.has_value(), c.expected.has_value());
  if (!event) return;
  EXPECT_EQ(event->kind, c.expected->kind);
  EXPECT_EQ(event->code, c.expected->code);
  if (event->kind == SaverEvent::Kind::button) {
    EXPECT_EQ(event->button, c.expected->button);
  }
  if (event->kind == SaverEvent::Kind::pointer) {
    EXPECT_EQ(event->x, c.expected->x);
    EXPECT_EQ(event->y, c.expected->y);
  }
}

constexpr std::optional<SaverEvent> kNothing = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Linux, SdlInputTest,
    testing::Values(
        InputCase{"KeyA", keyDown(SDLK_a, SDL_SCANCODE_A), 0, KMOD_NONE, keyPressed(0x41)},
        InputCase{"Escape", keyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), 0, KMOD_NONE, keyPressed(0x1B)},
        InputCase{"ShiftHeldKey", keyDown(SDLK_b, SDL_SCANCODE_B, KMOD_LSHIFT), 0, KMOD_LSHIFT, keyPressed(0x42)},
        // Keys with Alt, Alt itself and F10 are Windows' system keys.
        InputCase{"AltA", keyDown(SDLK_a, SDL_SCANCODE_A, KMOD_LALT), 0, KMOD_LALT, systemKeyPressed(0x41)},
        InputCase{"Alt", keyDown(SDLK_LALT, SDL_SCANCODE_LALT), 0, KMOD_NONE, systemKeyPressed(0x12)},
        InputCase{"AltGr", keyDown(SDLK_RALT, SDL_SCANCODE_RALT), 0, KMOD_NONE, systemKeyPressed(0x12)},
        InputCase{"F10", keyDown(SDLK_F10, SDL_SCANCODE_F10), 0, KMOD_NONE, systemKeyPressed(0x79)},
        InputCase{"KeyRelease", keyDown(SDLK_a, SDL_SCANCODE_A, KMOD_NONE, SDL_KEYUP), 0, KMOD_NONE, kNothing},
        // Buttons: which, and every button and modifier held as of the event.
        InputCase{"Left", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), 0, KMOD_NONE,
                  buttonPressed(MouseButton::left, kLeftButtonHeld)},
        InputCase{"Right", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), 0, KMOD_NONE,
                  buttonPressed(MouseButton::right, kRightButtonHeld)},
        InputCase{"MiddleWithLeftAndControlHeld", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), SDL_BUTTON_LMASK,
                  KMOD_RCTRL, buttonPressed(MouseButton::middle, kLeftButtonHeld | kMiddleButtonHeld | kControlHeld)},
        InputCase{"ExtraButton", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), 0, KMOD_NONE,
                  buttonPressed(MouseButton::other, kFirstExtraButtonHeld)},
        InputCase{"Release", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), SDL_BUTTON_LMASK, KMOD_NONE, kNothing},
        // Positions in the frame shown in the window.
        InputCase{"CentreAtTwice", motion(512, 384), 0, KMOD_NONE, pointerMoved(256, 192, 0)},
        InputCase{"CornerAtTwice", motion(1023, 767, SDL_BUTTON_RMASK), 0, KMOD_SHIFT,
                  pointerMoved(511, 383, kRightButtonHeld | kShiftHeld)},
        InputCase{"WideCentre", motion(960, 540), 0, KMOD_NONE, pointerMoved(256, 192, 0)},
        // On the bars, off the picture: outside the frame.
        InputCase{"WideLeftBar", motion(10, 540), 0, KMOD_NONE, pointerMoved(-82, 192, 0)},
        InputCase{"WideRightBar", motion(1919, 540), 0, KMOD_NONE, pointerMoved(596, 192, 0)},
        // The window goes: closed, as Windows' default handling of a close.
        InputCase{"Quit", ofType(SDL_QUIT), 0, KMOD_NONE, windowClosed()},
        InputCase{"WindowClose", windowEvent(SDL_WINDOWEVENT_CLOSE), 0, KMOD_NONE, windowClosed()},
        InputCase{"WindowResized", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), 0, KMOD_NONE, kNothing},
        InputCase{"Wheel", ofType(SDL_MOUSEWHEEL), 0, KMOD_NONE, kNothing},
        InputCase{"Text", ofType(SDL_TEXTINPUT), 0, KMOD_NONE, kNothing}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// The buttons held follow the presses, releases and moves, also of windows
// already closed, whose own events mean nothing.
TEST(SdlInput, ButtonsHeldFollowEveryEvent) {
  SdlInput input{0, KMOD_NONE};
  EXPECT_FALSE(saverEventOf(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), input, nullptr));
  EXPECT_EQ(input.buttonsHeld, SDL_BUTTON_RMASK);
  std::optional<SaverEvent> move = saverEventOf(motion(512, 384, SDL_BUTTON_RMASK | SDL_BUTTON_LMASK), input, &kDouble);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->code, kLeftButtonHeld | kRightButtonHeld);
  saverEventOf(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), input, &kDouble);
  EXPECT_EQ(input.buttonsHeld, SDL_BUTTON_LMASK);
  EXPECT_FALSE(saverEventOf(motion(5, 5), input, nullptr));
  EXPECT_EQ(input.buttonsHeld, 0u);
  EXPECT_FALSE(saverEventOf(windowEvent(SDL_WINDOWEVENT_CLOSE), input, nullptr));
}

}  // namespace
