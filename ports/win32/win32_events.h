// The saver window's messages as the saver's events: WM_KEYDOWN a key with
// its virtual-key code, WM_SYSKEYDOWN (Alt held, F10) a system key, the
// buttons' presses with the state flags of wParam, WM_MOUSEMOVE the pointer
// at a frame position. Apart from any window, so that a table can test it.
#pragma once

#include <windows.h>

#include <optional>

#include "screen/letterbox.h"
#include "shell/saver_input.h"

// The frame position of a mouse message's lParam. In the 512 x 384 mode
// (frameBox null) the client coordinates are the frame's, each read as an
// unsigned 16-bit number, so that a negative one is far off; scaled, the
// signed client coordinates are mapped through the frame's box, and off the
// picture they lie outside the frame.
FramePoint framePositionOf(LPARAM lParam, const ScreenRect* frameBox);

std::optional<SaverEvent> saverEventOf(UINT message, WPARAM wParam, LPARAM lParam, const ScreenRect* frameBox);
