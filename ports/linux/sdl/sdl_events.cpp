/*
 * Translates one SDL event at a time into at most one saver event, with SdlInput carrying the held
 * buttons from call to call. Motion events replace that button mask, and presses and releases
 * adjust it, so events must come in the order SDL queued them. The modifiers are only read here;
 * the caller sets them before the call.
 */
#include "ports/linux/sdl/sdl_events.h"

#include "ports/linux/keys/virtual_keys.h"
#include "screen/letterbox.h"

namespace {

uint32_t heldFlags(const SdlInput& input) {
  uint32_t flags = 0;
  if (input.modifiers & KMOD_SHIFT) flags |= kShiftHeld;
  if (input.modifiers & KMOD_CTRL) flags |= kControlHeld;
  if (input.buttonsHeld & SDL_BUTTON_LMASK) flags |= kLeftButtonHeld;
  if (input.buttonsHeld & SDL_BUTTON_RMASK) flags |= kRightButtonHeld;
  if (input.buttonsHeld & SDL_BUTTON_MMASK) flags |= kMiddleButtonHeld;
  if (input.buttonsHeld & SDL_BUTTON_X1MASK) flags |= kFirstExtraButtonHeld;
  if (input.buttonsHeld & SDL_BUTTON_X2MASK) flags |= kSecondExtraButtonHeld;
  return flags;
}

MouseButton buttonNamed(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::left;
    case SDL_BUTTON_RIGHT: return MouseButton::right;
    case SDL_BUTTON_MIDDLE: return MouseButton::middle;
    default: return MouseButton::other;
  }
}

}  // namespace

std::optional<SaverEvent> saverEventOf(const SDL_Event& event, SdlInput& input, const ScreenRect* picture) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      return keyPressedWithAlt(virtualKeyCode(key.sym, key.scancode), (key.mod & KMOD_ALT) != 0);
    }
    case SDL_MOUSEMOTION: {
      // Taken before the null test, so that the mask stays right even when the move itself is
      // dropped.
      input.buttonsHeld = event.motion.state;
      if (picture == nullptr) return std::nullopt;
      FramePoint point = windowToFrame(*picture, event.motion.x, event.motion.y);
      return pointerMoved(point.x, point.y, heldFlags(input));
    }
    case SDL_MOUSEBUTTONDOWN:
      // Added before heldFlags reads the mask, so a press reports its own button as held: with
      // left held (mask 1), a right press adds 4, and the flags name both.
      input.buttonsHeld |= SDL_BUTTON(event.button.button);
      if (picture == nullptr) return std::nullopt;
      return buttonPressed(buttonNamed(event.button.button), heldFlags(input));
    case SDL_MOUSEBUTTONUP: input.buttonsHeld &= ~SDL_BUTTON(event.button.button); return std::nullopt;
    // A close request destroys the window, as the default handling of a
    // close does on Windows; with more than one window SDL sends no quit for
    // the close of one.
    case SDL_QUIT: return windowClosed();
    case SDL_WINDOWEVENT:
      if (picture != nullptr && event.window.event == SDL_WINDOWEVENT_CLOSE) return windowClosed();
      return std::nullopt;
    default: return std::nullopt;
  }
}
