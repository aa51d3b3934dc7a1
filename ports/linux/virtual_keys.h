// SDL keys as the Win32 virtual-key codes that a key message carries.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

// Letters and digits follow the keyboard layout, as on Windows; a key with
// no code of its own gives 0xFF, as Windows gives such keys.
uint32_t virtualKeyCode(SDL_Keycode key, SDL_Scancode scancode);
