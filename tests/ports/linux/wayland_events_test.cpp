// A Wayland seat's input as the saver's events, by tables: keys through
// real xkb keymaps (layouts whose letters move or are not Latin, the
// keypad with and without Num Lock, Alt and AltGr), the repeat of a key
// held as the focus came, and buttons and positions in the frame of the
// surface they come from.
#include "ports/linux/wayland/wayland_events.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Modifiers held, as the compositor's wl_keyboard.modifiers would say.
enum : uint32_t { kShift = 1, kControl = 2, kAlt = 4, kAltGr = 8, kNumLock = 16 };

// A keymap as a compositor sends it: compiled from the layout's names,
// written out as text.
std::string keymapText(const char* layout) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_rule_names names{"evdev", "pc105", layout, "", ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  std::string text;
  if (keymap != nullptr) {
    char* written = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    text = written;
    std::free(written);
  }
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return text;
}

// The real modifiers' masks: xkb's fixed order Shift, Lock, Control, Mod1 to Mod5.
uint32_t depressedMask(uint32_t held) {
  uint32_t mask = 0;
  if (held & kShift) mask |= 1u << 0;
  if (held & kControl) mask |= 1u << 2;
  if (held & kAlt) mask |= 1u << 3;
  if (held & kAltGr) mask |= 1u << 7;
  return mask;
}

uint32_t lockedMask(uint32_t held) { return (held & kNumLock) ? 1u << 4 : 0; }

void useLayout(WaylandKeyboard& keyboard, const char* layout) {
  std::string text = keymapText(layout);
  ASSERT_FALSE(text.empty()) << "no keymap for " << layout;
  // As sent: with its terminating NUL.
  ASSERT_TRUE(keyboard.takeKeymap(text.c_str(), text.size() + 1));
}

struct KeyCase {
  const char* name;
  const char* layout;  // null: no keymap came
  uint32_t evdevKey;
  uint32_t held;
  bool pressed;
  std::optional<SaverEvent> expected;
};

class WaylandKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(WaylandKeyTest, MeansWhatTheSameKeyMeansOnX11) {
  const KeyCase& c = GetParam();
  WaylandKeyboard keyboard;
  if (c.layout != nullptr) useLayout(keyboard, c.layout);
  keyboard.takeModifiers(depressedMask(c.held), 0, lockedMask(c.held), 0);
  std::optional<SaverEvent> event = keyboard.key(c.evdevKey, c.pressed);
  ASSERT_EQ(event.has_value(), c.expected.has_value());
  if (!event) return;
  EXPECT_EQ(event->kind, c.expected->kind);
  EXPECT_EQ(event->code, c.expected->code);
}

constexpr std::optional<SaverEvent> kNothing = std::nullopt;

INSTANTIATE_TEST_SUITE_P(Linux, WaylandKeyTest,
                         testing::Values(KeyCase{"KeyA", "us", KEY_A, 0, true, keyPressed(0x41)},
                                         KeyCase{"Escape", "us", KEY_ESC, 0, true, keyPressed(0x1B)},
                                         KeyCase{"Return", "us", KEY_ENTER, 0, true, keyPressed(0x0D)},
                                         KeyCase{"KeypadEnter", "us", KEY_KPENTER, 0, true, keyPressed(0x0D)},
                                         KeyCase{"F1", "us", KEY_F1, 0, true, keyPressed(0x70)},
                                         KeyCase{"F13", "us", KEY_F13, 0, true, keyPressed(0x7C)},
                                         KeyCase{"Space", "us", KEY_SPACE, 0, true, keyPressed(0x20)},
                                         KeyCase{"Left", "us", KEY_LEFT, 0, true, keyPressed(0x25)},
                                         KeyCase{"Shift", "us", KEY_LEFTSHIFT, 0, true, keyPressed(0x10)},
                                         KeyCase{"Comma", "us", KEY_COMMA, 0, true, keyPressed(0xBC)},
                                         // Shift does not change the key: 1, not "!".
                                         KeyCase{"ShiftOne", "us", KEY_1, kShift, true, keyPressed(0x31)},
                                         KeyCase{"CapitalB", "us", KEY_B, kShift, true, keyPressed(0x42)},
                                         // The keypad by its digits, with Num Lock or without, as SDL names it.
                                         KeyCase{"KeypadSeven", "us", KEY_KP7, kNumLock, true, keyPressed(0x67)},
                                         KeyCase{"KeypadSevenWithoutNumLock", "us", KEY_KP7, 0, true, keyPressed(0x67)},
                                         KeyCase{"KeypadPlus", "us", KEY_KPPLUS, 0, true, keyPressed(0x6B)},
                                         // Keys with Alt, Alt itself, AltGr and F10 are Windows' system keys.
                                         KeyCase{"AltA", "us", KEY_A, kAlt, true, systemKeyPressed(0x41)},
                                         KeyCase{"Alt", "us", KEY_LEFTALT, 0, true, systemKeyPressed(0x12)},
                                         KeyCase{"RightAlt", "us", KEY_RIGHTALT, 0, true, systemKeyPressed(0x12)},
                                         KeyCase{"AltGr", "de", KEY_RIGHTALT, 0, true, systemKeyPressed(0x12)},
                                         KeyCase{"AltGrE", "de", KEY_E, kAltGr, true, systemKeyPressed(0x45)},
                                         KeyCase{"F10", "us", KEY_F10, 0, true, systemKeyPressed(0x79)},
                                         KeyCase{"ControlA", "us", KEY_A, kControl, true, keyPressed(0x41)},
                                         // Letters follow the layout: A is where Q is on a French keyboard,
                                         // Y where Z is on a German one; the French digits row shows
                                         // signs at its first level and gives its digits, as on Windows.
                                         KeyCase{"FrenchA", "fr", KEY_Q, 0, true, keyPressed(0x41)},
                                         KeyCase{"GermanY", "de", KEY_Z, 0, true, keyPressed(0x59)},
                                         KeyCase{"FrenchOne", "fr", KEY_1, 0, true, keyPressed(0x31)},
                                         // A Latin letter that is not A to Z has no code of its own.
                                         KeyCase{"GermanOUmlaut", "de", KEY_SEMICOLON, 0, true, keyPressed(0xFF)},
                                         // Cyrillic letters: named by the Latin letter of their place.
                                         KeyCase{"RussianEf", "ru", KEY_A, 0, true, keyPressed(0x41)},
                                         KeyCase{"RussianTse", "ru", KEY_W, 0, true, keyPressed(0x57)},
                                         // Without a keymap the letters and digits are still known by their place.
                                         KeyCase{"NoKeymapA", nullptr, KEY_A, 0, true, keyPressed(0x41)},
                                         KeyCase{"NoKeymapZero", nullptr, KEY_0, 0, true, keyPressed(0x30)},
                                         KeyCase{"NoKeymapEscape", nullptr, KEY_ESC, 0, true, keyPressed(0xFF)},
                                         KeyCase{"Release", "us", KEY_A, 0, false, kNothing}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(WaylandKeyboard, ShiftAndControlAreTheHeldFlags) {
  WaylandKeyboard keyboard;
  useLayout(keyboard, "us");
  EXPECT_EQ(keyboard.heldFlags(), 0u);
  keyboard.takeModifiers(depressedMask(kShift | kControl | kAlt), 0, lockedMask(kNumLock), 0);
  EXPECT_EQ(keyboard.heldFlags(), kShiftHeld | kControlHeld);
  keyboard.takeModifiers(depressedMask(kControl), 0, 0, 0);
  EXPECT_EQ(keyboard.heldFlags(), kControlHeld);
}

TEST(WaylandKeyboard, KeymapThatCannotBeReadLeavesKeysByTheirPlace) {
  WaylandKeyboard keyboard;
  useLayout(keyboard, "fr");
  const char garbage[] = "xkb_keymap { this is not a keymap";
  EXPECT_FALSE(keyboard.takeKeymap(garbage, sizeof garbage));
  std::optional<SaverEvent> event = keyboard.key(KEY_Q, true);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->code, 0x51u);  // Q's place, no longer the French A
}

// A key held as the focus came repeats once the delay has passed, as X11
// repeats it and SDL takes the repeat for a press; the compositor's own
// word on the delay counts, and keys that do not repeat never do.
struct RepeatCase {
  const char* name;
  uint32_t heldAtEnter;
  int32_t rate, delay;  // repeat_info; a negative rate: none came
  bool releasedBefore;
  Nanoseconds due;  // kNever for none
  std::optional<SaverEvent> expected;
};

class WaylandRepeatTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(WaylandRepeatTest, KeyHeldAsTheFocusCameRepeatsOnce) {
  const RepeatCase& c = GetParam();
  WaylandKeyboard keyboard;
  useLayout(keyboard, "us");
  if (c.rate >= 0) keyboard.takeRepeatInfo(c.rate, c.delay);
  constexpr Nanoseconds kEnter = 5 * kSecond;
  keyboard.entered(&c.heldAtEnter, 1, kEnter);
  if (c.releasedBefore) {
    EXPECT_FALSE(keyboard.key(c.heldAtEnter, false));
  }
  Nanoseconds due = keyboard.repeatDue();
  EXPECT_EQ(due, c.due == kNever ? kNever : kEnter + c.due);
  if (due == kNever) {
    EXPECT_FALSE(keyboard.repeat(kEnter + 10 * kSecond));
    return;
  }
  EXPECT_FALSE(keyboard.repeat(due - 1));
  std::optional<SaverEvent> event = keyboard.repeat(due);
  ASSERT_EQ(event.has_value(), c.expected.has_value());
  EXPECT_EQ(event->kind, c.expected->kind);
  EXPECT_EQ(event->code, c.expected->code);
  EXPECT_EQ(keyboard.repeatDue(), kNever);
  EXPECT_FALSE(keyboard.repeat(due + kSecond));
}

INSTANTIATE_TEST_SUITE_P(
    Linux, WaylandRepeatTest,
    testing::Values(RepeatCase{"DefaultDelay", KEY_ENTER, -1, 0, false, 600 * kMillisecond, keyPressed(0x0D)},
                    RepeatCase{"CompositorsDelay", KEY_A, 33, 250, false, 250 * kMillisecond, keyPressed(0x41)},
                    RepeatCase{"AltDoesNotRepeat", KEY_LEFTALT, 25, 600, false, kNever, kNothing},
                    RepeatCase{"ShiftDoesNotRepeat", KEY_LEFTSHIFT, 25, 600, false, kNever, kNothing},
                    RepeatCase{"RepeatOff", KEY_A, 0, 600, false, kNever, kNothing},
                    RepeatCase{"ReleasedFirst", KEY_A, 25, 600, true, kNever, kNothing}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

TEST(WaylandKeyboard, FocusLostForgetsTheKeysHeld) {
  WaylandKeyboard keyboard;
  useLayout(keyboard, "us");
  uint32_t held[] = {KEY_LEFTSHIFT, KEY_B};
  keyboard.entered(held, 2, 0);
  EXPECT_EQ(keyboard.repeatDue(), 600 * kMillisecond);
  keyboard.left();
  EXPECT_EQ(keyboard.repeatDue(), kNever);
}

// Buttons and positions. The surface of 1280 x 720 shows the frame 960 x
// 720 from x = 160; one of 1024 x 768 at twice its size.
const ScreenRect kWide = fitFrame(1280, 720);
const ScreenRect kDouble = fitFrame(1024, 768);

struct ButtonCase {
  const char* name;
  uint32_t button;
  bool pressed;
  uint32_t heldBefore;
  uint32_t modifierFlags;
  std::optional<SaverEvent> expected;
  uint32_t heldAfter;
};

class WaylandButtonTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(WaylandButtonTest, IsTheButtonWithEverythingHeld) {
  const ButtonCase& c = GetParam();
  WaylandPointer pointer{c.heldBefore};
  std::optional<SaverEvent> event = pointerButton(pointer, c.button, c.pressed, c.modifierFlags);
  ASSERT_EQ(event.has_value(), c.expected.has_value());
  EXPECT_EQ(pointer.buttonsHeld, c.heldAfter);
  if (!event) return;
  EXPECT_EQ(event->kind, SaverEvent::Kind::button);
  EXPECT_EQ(event->button, c.expected->button);
  EXPECT_EQ(event->code, c.expected->code);
}

INSTANTIATE_TEST_SUITE_P(
    Linux, WaylandButtonTest,
    testing::Values(
        ButtonCase{"Left", BTN_LEFT, true, 0, 0, buttonPressed(MouseButton::left, kLeftButtonHeld), kLeftButtonHeld},
        ButtonCase{"Right", BTN_RIGHT, true, 0, 0, buttonPressed(MouseButton::right, kRightButtonHeld),
                   kRightButtonHeld},
        ButtonCase{"Middle", BTN_MIDDLE, true, 0, 0, buttonPressed(MouseButton::middle, kMiddleButtonHeld),
                   kMiddleButtonHeld},
        ButtonCase{"MiddleWithLeftAndControl", BTN_MIDDLE, true, kLeftButtonHeld, kControlHeld,
                   buttonPressed(MouseButton::middle, kLeftButtonHeld | kMiddleButtonHeld | kControlHeld),
                   kLeftButtonHeld | kMiddleButtonHeld},
        ButtonCase{"Side", BTN_SIDE, true, 0, 0, buttonPressed(MouseButton::other, kFirstExtraButtonHeld),
                   kFirstExtraButtonHeld},
        ButtonCase{"Extra", BTN_EXTRA, true, 0, kShiftHeld,
                   buttonPressed(MouseButton::other, kSecondExtraButtonHeld | kShiftHeld), kSecondExtraButtonHeld},
        ButtonCase{"Forward", BTN_FORWARD, true, 0, 0, buttonPressed(MouseButton::other, 0), 0},
        ButtonCase{"Release", BTN_LEFT, false, kLeftButtonHeld | kRightButtonHeld, 0, kNothing, kRightButtonHeld}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

struct PositionCase {
  const char* name;
  const ScreenRect* picture;
  double x, y;
  uint32_t held;
  int32_t frameX, frameY;
};

class WaylandPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(WaylandPositionTest, IsInTheFrameOfItsSurface) {
  const PositionCase& c = GetParam();
  SaverEvent event = pointerEventAt(WaylandPointer{c.held}, *c.picture, c.x, c.y, kShiftHeld);
  EXPECT_EQ(event.kind, SaverEvent::Kind::pointer);
  EXPECT_EQ(event.x, c.frameX);
  EXPECT_EQ(event.y, c.frameY);
  EXPECT_EQ(event.code, c.held | kShiftHeld);
}

INSTANTIATE_TEST_SUITE_P(Linux, WaylandPositionTest,
                         testing::Values(PositionCase{"WideCentre", &kWide, 640, 360, 0, 256, 192},
                                         // Fractions of a surface pixel fall on the pixel they are in.
                                         PositionCase{"WideCentreAndAHalf", &kWide, 640.5, 360.99, 0, 256, 192},
                                         PositionCase{"WideCornerOfThePicture", &kWide, 160, 0, kLeftButtonHeld, 0, 0},
                                         // On the bars, off the picture: outside the frame.
                                         PositionCase{"WideLeftBar", &kWide, 10, 360, 0, -80, 192},
                                         PositionCase{"WideRightBar", &kWide, 1279, 719, 0, 596, 383},
                                         PositionCase{"DoubleCorner", &kDouble, 1023, 767, kRightButtonHeld, 511, 383},
                                         PositionCase{"DoubleJustLeftOfTheSurface", &kDouble, -0.25, 0, 0, -1, 0}),
                         [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

}  // namespace
