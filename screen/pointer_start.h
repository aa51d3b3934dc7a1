// Which mouse moves are the user's while the saver starts. A saver gets
// moves that no hand made: when its window appears under the pointer, when
// the desktop comes up or changes its mode (the pointer kept inside a
// smaller screen), and when the saver puts the pointer on the frame's centre
// itself; some of them are queued before the saver puts it and delivered
// after, with the positions the pointer had then. So, once the saver has put
// the pointer, a move counts only when it reports the pointer where the
// saver put it (from then on moves count), or a real distance away from
// where the pointer was when the saver put it. Even then a move that reports
// the pointer exactly where it was does not count: a button pressed before
// the saver put the pointer reaches the saver after its own placement, as a
// move to where it was pressed followed by the press, and the press is what
// ends the run. Keys and buttons are not held back.
#pragma once

#include <cstdint>

// A move nearer than this, in pixels on either axis, to where the pointer
// was when the saver put it is taken for one made before.
constexpr int32_t kRealMove = 8;

struct PointerStart {
  bool placed;   // the saver has put the pointer
  bool settled;  // every move counts from now on
  int32_t fromX, fromY;
  int32_t targetX, targetY;
};

// The saver moves the pointer from (fromX, fromY) to (targetX, targetY);
// until it has, no move counts.
void pointerPlaced(PointerStart& start, int32_t fromX, int32_t fromY, int32_t targetX, int32_t targetY);

// Whether a move that reports the pointer at (x, y), in the coordinates of
// pointerPlaced, is the user's: then the input rules judge it as any move.
bool moveIsTheUsers(PointerStart& start, int32_t x, int32_t y);
