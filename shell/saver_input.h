// What a platform's input is to the saver: a few typed events in the
// saver's own words, which every display makes of its own input and returns
// from its pump, and the rules that turn them into the end of a run,
// written once for every port: a key pressed, one of the three mouse
// buttons pressed, a move of the pointer out of the small box round the
// frame's centre, the window gone.
#pragma once

#include <cstdint>

#include "screen/pointer_start.h"

// Mouse-button state flags as Win32's mouse messages carry them: what a run
// that a mouse event ends exits with.
enum : uint32_t {
  kLeftButtonHeld = 0x0001,
  kRightButtonHeld = 0x0002,
  kShiftHeld = 0x0004,
  kControlHeld = 0x0008,
  kMiddleButtonHeld = 0x0010,
  kFirstExtraButtonHeld = 0x0020,
  kSecondExtraButtonHeld = 0x0040,
};

enum class MouseButton : uint8_t { left, right, middle, other };

struct SaverEvent {
  enum class Kind : uint8_t {
    key,        // a key pressed; code is its Win32 virtual-key code
    systemKey,  // a key pressed with Alt, Alt itself or F10: Windows' system keys, which the saver lets pass
    button,     // a mouse button pressed; code holds the state flags above
    pointer,    // the pointer at (x, y) of the frame; code holds the state flags above
    closed,     // the saver's window went away, or the run was asked to end; code is the exit code
    placed,     // the saver put the pointer on the frame's centre from (x, y)
    rests,      // the pointer cannot be put anywhere: moves are judged from where it is first seen
  };
  Kind kind;
  uint32_t code;
  MouseButton button;
  // In frame coordinates: outside 0 to 511 and 0 to 383 off the picture.
  int32_t x, y;
};

constexpr SaverEvent keyPressed(uint32_t virtualKey) { return {SaverEvent::Kind::key, virtualKey, {}, 0, 0}; }
constexpr SaverEvent systemKeyPressed(uint32_t virtualKey) {
  return {SaverEvent::Kind::systemKey, virtualKey, {}, 0, 0};
}
constexpr SaverEvent buttonPressed(MouseButton button, uint32_t heldFlags) {
  return {SaverEvent::Kind::button, heldFlags, button, 0, 0};
}
constexpr SaverEvent pointerMoved(int32_t x, int32_t y, uint32_t heldFlags) {
  return {SaverEvent::Kind::pointer, heldFlags, {}, x, y};
}
constexpr SaverEvent windowClosed(uint32_t exitCode = 0) { return {SaverEvent::Kind::closed, exitCode, {}, 0, 0}; }
constexpr SaverEvent pointerPlacedFrom(int32_t x, int32_t y) { return {SaverEvent::Kind::placed, 0, {}, x, y}; }
constexpr SaverEvent pointerRests() { return {SaverEvent::Kind::rests, 0, {}, 0, 0}; }

// A key pressed, as Windows tells it to a window: with Alt held, Alt itself
// (VK_MENU) and F10 are system keys (WM_SYSKEYDOWN); every other key is a key.
constexpr SaverEvent keyPressedWithAlt(uint32_t virtualKey, bool altHeld) {
  constexpr uint32_t kAltKey = 0x12, kF10Key = 0x79;
  bool systemKey = altHeld || virtualKey == kAltKey || virtualKey == kF10Key;
  return systemKey ? systemKeyPressed(virtualKey) : keyPressed(virtualKey);
}

// What a display has seen since its last pump, in order, in a fixed array
// that the frame loop reuses. Of moves that follow each other only the
// newest is kept, as Windows keeps only the newest position in its queue:
// the pointer crossing from one window into another reports a position in
// each, and only the second is where it is. A pump that brings more than
// fit keeps the first ones; a host whose platform queues its events stops
// reading when full and leaves the rest for the next pump.
class SaverEvents {
 public:
  static constexpr int kCapacity = 32;

  void add(const SaverEvent& event);
  bool full() const { return count == kCapacity; }
  bool empty() const { return count == 0; }
  void clear() { count = 0; }
  // Those of more, in order after these; more is left empty.
  void takeFrom(SaverEvents& more);

  const SaverEvent* begin() const { return events; }
  const SaverEvent* end() const { return events + count; }

 private:
  SaverEvent events[kCapacity];
  int count = 0;
};

// The input rules of one saver run.
class SaverInput {
 public:
  // Raises quitRequested as the event asks. The first event that raises it
  // gives the run's exit code; once it is raised, events change nothing.
  //
  // Where the pointer starts: until the saver has put it on the frame's
  // centre (placed, from where it was, in frame coordinates), no move
  // counts; from then on, a move counts once it is the user's
  // (screen/pointer_start.h). A host that cannot put the pointer anywhere
  // (a browser, Wayland) says that it rests: the first position reported
  // after that is where it rests, and every move is judged from there as
  // from the frame's centre.
  void take(const SaverEvent& event);
  void take(const SaverEvents& events) {
    for (const SaverEvent& event : events) take(event);
  }

  // A run that cannot go on (no display, no memory): it ends with 0.
  void endWithoutInput() { take(windowClosed()); }

  bool ended() const { return quitRequested != 0; }
  int exitCode() const { return static_cast<int>(endingCode); }

  // Raised by one for each quit event, never lowered; a move outside the
  // centre box on both axes raises it by two.
  uint8_t quitRequested = 0;

 private:
  enum class Placement : uint8_t { notYet, bySaver, restsWhereFirstSeen };

  void takeMove(const SaverEvent& event);

  uint32_t endingCode = 0;
  Placement placement = Placement::notYet;
  PointerStart start = {};
  bool restKnown = false;
  int32_t restX = 0, restY = 0;
};
