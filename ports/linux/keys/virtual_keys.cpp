#include "ports/linux/keys/virtual_keys.h"

#include <SDL_keycode.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// One key as SDL and as xkb name it. A key that one of them names twice
// (Return on the keypad, AltGr for the right Alt) has a row for each name.
struct KeyCode {
  SDL_Keycode key;
  uint32_t keysym;
  uint32_t virtualKey;
};

constexpr KeyCode kKeyCodes[] = {
    {SDLK_BACKSPACE, XKB_KEY_BackSpace, 0x08},
    {SDLK_TAB, XKB_KEY_Tab, 0x09},
    {SDLK_CLEAR, XKB_KEY_Clear, 0x0C},
    {SDLK_RETURN, XKB_KEY_Return, 0x0D},
    {SDLK_KP_ENTER, XKB_KEY_KP_Enter, 0x0D},
    {SDLK_LSHIFT, XKB_KEY_Shift_L, 0x10},
    {SDLK_RSHIFT, XKB_KEY_Shift_R, 0x10},
    {SDLK_LCTRL, XKB_KEY_Control_L, 0x11},
    {SDLK_RCTRL, XKB_KEY_Control_R, 0x11},
    {SDLK_LALT, XKB_KEY_Alt_L, 0x12},
    {SDLK_RALT, XKB_KEY_Alt_R, 0x12},
    // AltGr: SDL names the key by its place, xkb by what it does.
    {SDLK_RALT, XKB_KEY_ISO_Level3_Shift, 0x12},
    {SDLK_PAUSE, XKB_KEY_Pause, 0x13},
    {SDLK_CAPSLOCK, XKB_KEY_Caps_Lock, 0x14},
    {SDLK_ESCAPE, XKB_KEY_Escape, 0x1B},
    {SDLK_SPACE, XKB_KEY_space, 0x20},
    {SDLK_PAGEUP, XKB_KEY_Prior, 0x21},
    {SDLK_PAGEDOWN, XKB_KEY_Next, 0x22},
    {SDLK_END, XKB_KEY_End, 0x23},
    {SDLK_HOME, XKB_KEY_Home, 0x24},
    {SDLK_LEFT, XKB_KEY_Left, 0x25},
    {SDLK_UP, XKB_KEY_Up, 0x26},
    {SDLK_RIGHT, XKB_KEY_Right, 0x27},
    {SDLK_DOWN, XKB_KEY_Down, 0x28},
    {SDLK_SELECT, XKB_KEY_Select, 0x29},
    {SDLK_EXECUTE, XKB_KEY_Execute, 0x2B},
    {SDLK_PRINTSCREEN, XKB_KEY_Print, 0x2C},
    {SDLK_INSERT, XKB_KEY_Insert, 0x2D},
    {SDLK_DELETE, XKB_KEY_Delete, 0x2E},
    {SDLK_HELP, XKB_KEY_Help, 0x2F},
    {SDLK_LGUI, XKB_KEY_Super_L, 0x5B},
    {SDLK_RGUI, XKB_KEY_Super_R, 0x5C},
    {SDLK_APPLICATION, XKB_KEY_Menu, 0x5D},
    {SDLK_SLEEP, XKB_KEY_XF86Sleep, 0x5F},
    {SDLK_KP_0, XKB_KEY_KP_0, 0x60},
    {SDLK_KP_1, XKB_KEY_KP_1, 0x61},
    {SDLK_KP_2, XKB_KEY_KP_2, 0x62},
    {SDLK_KP_3, XKB_KEY_KP_3, 0x63},
    {SDLK_KP_4, XKB_KEY_KP_4, 0x64},
    {SDLK_KP_5, XKB_KEY_KP_5, 0x65},
    {SDLK_KP_6, XKB_KEY_KP_6, 0x66},
    {SDLK_KP_7, XKB_KEY_KP_7, 0x67},
    {SDLK_KP_8, XKB_KEY_KP_8, 0x68},
    {SDLK_KP_9, XKB_KEY_KP_9, 0x69},
    {SDLK_KP_MULTIPLY, XKB_KEY_KP_Multiply, 0x6A},
    {SDLK_KP_PLUS, XKB_KEY_KP_Add, 0x6B},
    {SDLK_KP_COMMA, XKB_KEY_KP_Separator, 0x6C},
    {SDLK_KP_MINUS, XKB_KEY_KP_Subtract, 0x6D},
    {SDLK_KP_PERIOD, XKB_KEY_KP_Decimal, 0x6E},
    {SDLK_KP_DIVIDE, XKB_KEY_KP_Divide, 0x6F},
    {SDLK_NUMLOCKCLEAR, XKB_KEY_Num_Lock, 0x90},
    {SDLK_SCROLLLOCK, XKB_KEY_Scroll_Lock, 0x91},
    {SDLK_SEMICOLON, XKB_KEY_semicolon, 0xBA},
    {SDLK_EQUALS, XKB_KEY_equal, 0xBB},
    {SDLK_COMMA, XKB_KEY_comma, 0xBC},
    {SDLK_MINUS, XKB_KEY_minus, 0xBD},
    {SDLK_PERIOD, XKB_KEY_period, 0xBE},
    {SDLK_SLASH, XKB_KEY_slash, 0xBF},
    {SDLK_BACKQUOTE, XKB_KEY_grave, 0xC0},
    {SDLK_LEFTBRACKET, XKB_KEY_bracketleft, 0xDB},
    {SDLK_BACKSLASH, XKB_KEY_backslash, 0xDC},
    {SDLK_RIGHTBRACKET, XKB_KEY_bracketright, 0xDD},
    {SDLK_QUOTE, XKB_KEY_apostrophe, 0xDE},
    {SDLK_MUTE, XKB_KEY_XF86AudioMute, 0xAD},
    {SDLK_VOLUMEDOWN, XKB_KEY_XF86AudioLowerVolume, 0xAE},
    {SDLK_VOLUMEUP, XKB_KEY_XF86AudioRaiseVolume, 0xAF},
    {SDLK_AUDIONEXT, XKB_KEY_XF86AudioNext, 0xB0},
    {SDLK_AUDIOPREV, XKB_KEY_XF86AudioPrev, 0xB1},
    {SDLK_AUDIOSTOP, XKB_KEY_XF86AudioStop, 0xB2},
    {SDLK_AUDIOPLAY, XKB_KEY_XF86AudioPlay, 0xB3},
};

// The letter keys' evdev codes, A to Z, which follow the rows of the
// keyboard rather than the alphabet.
constexpr uint16_t kLetterKeys[26] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                      KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                      KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};

}  // namespace

uint32_t virtualKeyCode(int32_t key, int scancode) {
  if (key >= SDLK_a && key <= SDLK_z) return 0x41 + static_cast<uint32_t>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return 0x30 + static_cast<uint32_t>(key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + static_cast<uint32_t>(key - SDLK_F1);
  if (key >= SDLK_F13 && key <= SDLK_F24) return 0x7C + static_cast<uint32_t>(key - SDLK_F13);
  for (const KeyCode& code : kKeyCodes)
    if (code.key == key) return code.virtualKey;
  // A layout whose letters are not Latin (Cyrillic, Greek): Windows still
  // names those keys by the Latin letter in their place.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return 0x41 + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return 0x31 + static_cast<uint32_t>(scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0) return 0x30;
  return 0xFF;
}

uint32_t virtualKeyCodeOfKeysym(uint32_t keysym, uint32_t evdevKey) {
  if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return 0x41 + (keysym - XKB_KEY_a);
  if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return 0x41 + (keysym - XKB_KEY_A);
  if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return 0x30 + (keysym - XKB_KEY_0);
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return 0x70 + (keysym - XKB_KEY_F1);
  for (const KeyCode& code : kKeyCodes)
    if (code.keysym == keysym) return code.virtualKey;
  for (uint32_t letter = 0; letter < 26; ++letter)
    if (kLetterKeys[letter] == evdevKey) return 0x41 + letter;
  if (evdevKey >= KEY_1 && evdevKey <= KEY_9) return 0x31 + (evdevKey - KEY_1);
  if (evdevKey == KEY_0) return 0x30;
  // xkeyboard-config gives F13 to F24 launcher keysyms (XF86Tools, ...);
  // SDL, and Windows, name them by their place.
  if (evdevKey >= KEY_F13 && evdevKey <= KEY_F24) return 0x7C + (evdevKey - KEY_F13);
  return 0xFF;
}
