// SDL's input as the saver's events: keys as Win32 virtual-key codes (with
// Alt, Alt itself and F10 as the system keys that Windows lets pass), the
// three buttons and the others, and pointer positions in the coordinates of
// the frame shown in the window they come from. Display-free, so that a
// table can test it.
#pragma once

#include <SDL_events.h>

#include <optional>

#include "screen/letterbox.h"
#include "shell/saver_input.h"

// What the translation keeps between events: the buttons held as of the
// event being translated (SDL's own state has already moved on to the last
// event pumped), and the modifier keys held, which the host reads from SDL.
struct SdlInput {
  Uint32 buttonsHeld;
  SDL_Keymod modifiers;
};

// What the event means to the saver run, if anything. picture is where the
// frame stands in the window the event names, in the window's coordinates,
// or null for a window already closed, whose pointer events mean nothing.
// Releases, the wheel and text mean nothing; a request to quit, or to close
// one of several windows, is the window closed.
std::optional<SaverEvent> saverEventOf(const SDL_Event& event, SdlInput& input, const ScreenRect* picture);
