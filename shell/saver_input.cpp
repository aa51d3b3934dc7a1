#include "shell/saver_input.h"

#include <algorithm>

#include "sim/grid.h"

namespace {

// The box around the screen centre (256, 192) in which a mouse move does not
// count: the pointer may settle a pixel or two after the mode switch.
constexpr int32_t kDeadZoneLeft = 254, kDeadZoneRight = 257;
constexpr int32_t kDeadZoneTop = 191, kDeadZoneBottom = 193;
constexpr int32_t kCentreX = kWidth / 2, kCentreY = kHeight / 2;

// How far a position lies from the rest point, clamped to a frame's width
// either way: a far move counts all the same, and nothing overflows.
int32_t offsetFromRest(int32_t position, int32_t rest) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{position} - rest, -kWidth, kWidth));
}

}  // namespace

void SaverEvents::add(const SaverEvent& event) {
  bool move = event.kind == SaverEvent::Kind::pointer;
  if (move && count > 0 && events[count - 1].kind == SaverEvent::Kind::pointer) {
    events[count - 1] = event;
  } else if (count < kCapacity) {
    events[count++] = event;
  }
}

void SaverEvents::takeFrom(SaverEvents& more) {
  for (const SaverEvent& event : more) add(event);
  more.clear();
}

void SaverInput::takeMove(const SaverEvent& event) {
  int32_t x = event.x, y = event.y;
  switch (placement) {
    case Placement::notYet: return;
    case Placement::bySaver:
      if (!moveIsTheUsers(start, x, y)) return;
      break;
    case Placement::restsWhereFirstSeen:
      if (!restKnown) {
        restKnown = true;
        restX = x;
        restY = y;
        return;
      }
      x = kCentreX + offsetFromRest(x, restX);
      y = kCentreY + offsetFromRest(y, restY);
      break;
  }
  if (x < kDeadZoneLeft || x > kDeadZoneRight) quitRequested += 1;
  if (y < kDeadZoneTop || y > kDeadZoneBottom) quitRequested += 1;
}

void SaverInput::take(const SaverEvent& event) {
  if (ended()) return;
  switch (event.kind) {
    case SaverEvent::Kind::key:
    case SaverEvent::Kind::closed: quitRequested += 1; break;
    case SaverEvent::Kind::systemKey: break;
    case SaverEvent::Kind::button:
      if (event.button != MouseButton::other) quitRequested += 1;
      break;
    case SaverEvent::Kind::pointer: takeMove(event); break;
    case SaverEvent::Kind::placed:
      placement = Placement::bySaver;
      pointerPlaced(start, event.x, event.y, kCentreX, kCentreY);
      break;
    case SaverEvent::Kind::rests:
      placement = Placement::restsWhereFirstSeen;
      restKnown = false;
      break;
  }
  if (ended()) endingCode = event.code;
}
