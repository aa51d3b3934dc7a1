// What a Wayland seat says, as the saver's events: keys through xkbcommon
// as Win32 virtual-key codes (virtual_keys.h), with Alt, AltGr, Alt itself
// and F10 as the system keys that Windows lets pass; the three buttons and
// the others (linux/input-event-codes.h); pointer positions in the frame
// shown on the surface they come from. Display-free: the host hands it
// what wl_keyboard and wl_pointer said, so that a table can test it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "run/pacing.h"
#include "screen/letterbox.h"
#include "shell/saver_input.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// A time that never comes.
constexpr Nanoseconds kNever = INT64_MAX;

// The keyboard of the seat: its keymap and modifiers, and the keys that
// were held when the saver's surface took the focus. The compositor sends
// no repeats (clients make their own), but under X11 a key held as the
// saver starts repeats, and SDL takes a repeat for a press: so a key held
// since the focus came that the keymap repeats counts as pressed once the
// repeat delay has passed.
class WaylandKeyboard {
 public:
  WaylandKeyboard();
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

  // wl_keyboard.keymap's text (XKB_KEYMAP_FORMAT_TEXT_V1, size bytes with
  // or without its NUL); false when xkbcommon cannot read it, and keys are
  // then known only by their place.
  bool takeKeymap(const char* text, size_t size);
  // wl_keyboard.modifiers.
  void takeModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
  // wl_keyboard.repeat_info: repeats a second (0 for none) and the delay
  // before the first, in milliseconds.
  void takeRepeatInfo(int32_t rate, int32_t delay);
  // wl_keyboard.enter at now, with the evdev codes of the keys held then.
  void entered(const uint32_t* keys, size_t count, Nanoseconds now);
  void left();
  // wl_keyboard.key: a press is a key (or a system key); a release nothing.
  std::optional<SaverEvent> key(uint32_t evdevKey, bool pressed);
  // When the first repeat of a key held since the focus came is due;
  // kNever for none.
  Nanoseconds repeatDue() const;
  // That repeat, as a press, once now has reached it; there is only one.
  std::optional<SaverEvent> repeat(Nanoseconds now);
  // kShiftHeld and kControlHeld as the modifiers stand.
  uint32_t heldFlags() const;

 private:
  SaverEvent pressOf(uint32_t evdevKey) const;
  bool repeats(uint32_t evdevKey) const;
  void forget(uint32_t evdevKey);

  static constexpr size_t kMaxHeld = 8;
  xkb_context* context;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  // As X11's and most compositors' defaults, until repeat_info says.
  int32_t repeatRate = 25;
  int32_t repeatDelay = 600;
  uint32_t heldSinceEnter[kMaxHeld] = {};
  size_t heldCount = 0;
  Nanoseconds enteredAt = 0;
};

// The buttons held, as the state flags of saver_input.h.
struct WaylandPointer {
  uint32_t buttonsHeld = 0;
};

// wl_pointer.enter or .motion at (x, y) on a surface that shows the frame
// at picture (both in the surface's coordinates); modifierFlags from the
// keyboard.
SaverEvent pointerEventAt(const WaylandPointer& pointer, const ScreenRect& picture, double x, double y,
                          uint32_t modifierFlags);

// wl_pointer.button: a press of BTN_LEFT, BTN_RIGHT or BTN_MIDDLE is that
// button, any other one's MouseButton::other; a release nothing. Both
// change the buttons held.
std::optional<SaverEvent> pointerButton(WaylandPointer& pointer, uint32_t button, bool pressed, uint32_t modifierFlags);
