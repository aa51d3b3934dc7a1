// Keys as the Win32 virtual-key codes that a key message carries, from
// either of the port's keyboards: SDL's keycodes (the X11 saver) and xkb's
// keysyms (the Wayland saver), by one table whose rows name the same key in
// both, so that a key ends either saver with the same code.
#pragma once

#include <cstdint>

// Letters and digits follow the keyboard layout, as on Windows; a key with
// no code of its own gives 0xFF, as Windows gives such keys. The key is an
// SDL_Keycode and the scancode an SDL_Scancode, passed as the integers they
// are, so that the Wayland side needs no SDL header.
uint32_t virtualKeyCode(int32_t key, int scancode);

// The same for the keysym that a key shows at its first level in the
// layout in use (xkb_keysym_t), and the key's evdev code
// (linux/input-event-codes.h), which names the key by its place where the
// layout's letters are not Latin, as SDL's scancode does above.
uint32_t virtualKeyCodeOfKeysym(uint32_t keysym, uint32_t evdevKey);
