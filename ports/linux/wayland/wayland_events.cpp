/*
 * Turns a seat's raw keyboard and pointer input into the run's events. A press goes from evdev
 * code to keysym to virtual-key code, by the keymap and modifiers last taken; without a keymap the
 * keysym is missing and the modifiers count as up. Keys already down when the keyboard enters are
 * kept apart, and the first of them that repeats can give one press after the delay. Moves and
 * presses of the pointer share one record of the buttons held.
 */
#include "ports/linux/wayland/wayland_events.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>

#include "ports/linux/keys/virtual_keys.h"
#include "screen/letterbox.h"

namespace {

// evdev codes are xkb's keycodes less 8, as X11's were.
xkb_keycode_t keycodeOf(uint32_t evdevKey) { return evdevKey + 8; }

// The range holds the keypad's digits and signs but not its Enter or its navigation keysyms such
// as KP_Home, which lie below it.
bool isKeypadKeysym(xkb_keysym_t keysym) { return keysym >= XKB_KEY_KP_Multiply && keysym <= XKB_KEY_KP_9; }

// What the key shows at its first level in the layout in use, Shift and
// Caps Lock aside, as SDL takes a key's keycode; the keypad's keys by their
// digits and signs whatever Num Lock says, as SDL names them by their place.
xkb_keysym_t keysymOfKey(xkb_keymap* keymap, xkb_state* state, xkb_keycode_t keycode) {
  xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycode);
  if (layout == XKB_LAYOUT_INVALID) return XKB_KEY_NoSymbol;
  const xkb_keysym_t* keysyms = nullptr;
  xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, layout);
  // A keypad key may have KP_Home at its first level and KP_7 at its second: searching every level
  // finds KP_7 whatever the state of Num Lock.
  for (xkb_level_index_t level = 0; level < levels; ++level)
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &keysyms) == 1 && isKeypadKeysym(keysyms[0]))
      return keysyms[0];
  if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &keysyms) < 1) return XKB_KEY_NoSymbol;
  return keysyms[0];
}

// xkb answers -1 for a modifier the keymap does not have, so the test is for more than 0, not for
// nonzero.
bool modifierActive(xkb_state* state, const char* name) {
  return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

// A button not listed gives 0, so pressing or releasing it leaves the held flags as they were.
uint32_t buttonFlag(uint32_t button) {
  switch (button) {
    case BTN_LEFT: return kLeftButtonHeld;
    case BTN_RIGHT: return kRightButtonHeld;
    case BTN_MIDDLE: return kMiddleButtonHeld;
    case BTN_SIDE: return kFirstExtraButtonHeld;
    case BTN_EXTRA: return kSecondExtraButtonHeld;
    default: return 0;
  }
}

MouseButton buttonNamed(uint32_t button) {
  switch (button) {
    case BTN_LEFT: return MouseButton::left;
    case BTN_RIGHT: return MouseButton::right;
    case BTN_MIDDLE: return MouseButton::middle;
    default: return MouseButton::other;
  }
}

}  // namespace

WaylandKeyboard::WaylandKeyboard() : context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

// xkb's unref calls accept null, so a keyboard that never got a keymap ends the same way.
WaylandKeyboard::~WaylandKeyboard() {
  xkb_state_unref(state);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
}

// The old keymap and state go first, so a text that is empty or does not compile leaves no state,
// and keys are then read without one.
bool WaylandKeyboard::takeKeymap(const char* text, size_t size) {
  xkb_state_unref(state);
  xkb_keymap_unref(keymap);
  state = nullptr;
  keymap = nullptr;
  while (size > 0 && text[size - 1] == '\0') --size;
  if (context == nullptr || size == 0) return false;
  keymap = xkb_keymap_new_from_buffer(context, text, size, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap != nullptr) state = xkb_state_new(keymap);
  return state != nullptr;
}

void WaylandKeyboard::takeModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
  if (state != nullptr) xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
}

// Only the sign of the rate matters here: zero or less turns the repeat off in repeatDue. The
// delay is in milliseconds.
void WaylandKeyboard::takeRepeatInfo(int32_t rate, int32_t delay) {
  repeatRate = rate;
  repeatDelay = std::max(delay, 0);
}

// Keys beyond kMaxHeld are dropped, which keeps the copy within the array.
void WaylandKeyboard::entered(const uint32_t* keys, size_t count, Nanoseconds now) {
  heldCount = std::min(count, kMaxHeld);
  std::copy(keys, keys + heldCount, heldSinceEnter);
  enteredAt = now;
}

void WaylandKeyboard::left() { heldCount = 0; }

// Closes the gap in place and keeps the order, on which the choice of the repeating key rests.
void WaylandKeyboard::forget(uint32_t evdevKey) {
  size_t kept = 0;
  for (size_t i = 0; i < heldCount; ++i)
    if (heldSinceEnter[i] != evdevKey) heldSinceEnter[kept++] = heldSinceEnter[i];
  heldCount = kept;
}

bool WaylandKeyboard::repeats(uint32_t evdevKey) const {
  return keymap != nullptr && xkb_keymap_key_repeats(keymap, keycodeOf(evdevKey)) != 0;
}

SaverEvent WaylandKeyboard::pressOf(uint32_t evdevKey) const {
  xkb_keysym_t keysym = state != nullptr ? keysymOfKey(keymap, state, keycodeOf(evdevKey)) : XKB_KEY_NoSymbol;
  uint32_t code = virtualKeyCodeOfKeysym(keysym, evdevKey);
  // AltGr is Mod5 in xkeyboard-config's keymaps; SDL counts it as an Alt.
  bool altHeld = state != nullptr && (modifierActive(state, XKB_MOD_NAME_ALT) || modifierActive(state, "Mod5"));
  return keyPressedWithAlt(code, altHeld);
}

// A press too takes the key off the held list, so that a key pressed anew does not also come as a
// repeat.
std::optional<SaverEvent> WaylandKeyboard::key(uint32_t evdevKey, bool pressed) {
  forget(evdevKey);
  if (!pressed) return std::nullopt;
  return pressOf(evdevKey);
}

// With a delay of 600, the repeat falls due 600 ms after the keyboard entered, provided a held key
// repeats in the keymap.
Nanoseconds WaylandKeyboard::repeatDue() const {
  if (repeatRate <= 0) return kNever;
  for (size_t i = 0; i < heldCount; ++i)
    if (repeats(heldSinceEnter[i])) return enteredAt + Nanoseconds{repeatDelay} * kMillisecond;
  return kNever;
}

std::optional<SaverEvent> WaylandKeyboard::repeat(Nanoseconds now) {
  if (now < repeatDue()) return std::nullopt;
  for (size_t i = 0; i < heldCount; ++i) {
    if (!repeats(heldSinceEnter[i])) continue;
    uint32_t evdevKey = heldSinceEnter[i];
    // Emptying the list makes this the only repeat until the keyboard enters again.
    heldCount = 0;
    return pressOf(evdevKey);
  }
  return std::nullopt;
}

uint32_t WaylandKeyboard::heldFlags() const {
  if (state == nullptr) return 0;
  uint32_t flags = 0;
  if (modifierActive(state, XKB_MOD_NAME_SHIFT)) flags |= kShiftHeld;
  if (modifierActive(state, XKB_MOD_NAME_CTRL)) flags |= kControlHeld;
  return flags;
}

// Rounding down keeps a point just outside the left or top edge outside: -0.5 becomes -1, where a
// plain cast would give 0.
SaverEvent pointerEventAt(const WaylandPointer& pointer, const ScreenRect& picture, double x, double y,
                          uint32_t modifierFlags) {
  // Surface coordinates are 24.8 fixed point: well inside int's range.
  auto whole = [](double value) { return static_cast<int>(std::floor(std::clamp(value, -1e7, 1e7))); };
  FramePoint point = windowToFrame(picture, whole(x), whole(y));
  return pointerMoved(point.x, point.y, pointer.buttonsHeld | modifierFlags);
}

std::optional<SaverEvent> pointerButton(WaylandPointer& pointer, uint32_t button, bool pressed,
                                        uint32_t modifierFlags) {
  if (!pressed) {
    pointer.buttonsHeld &= ~buttonFlag(button);
    return std::nullopt;
  }
  // The flag is set before the event is made, so a press counts its own button among those held.
  pointer.buttonsHeld |= buttonFlag(button);
  return buttonPressed(buttonNamed(button), pointer.buttonsHeld | modifierFlags);
}
