// Where the full-screen saver's windows stand: one borderless window over
// each display that the window system reports, each showing the same frame
// fitted into it with black bars. The decisions are made here without a
// display, so that arrangements of displays can be tested: which displays
// get a window, and which windows go and come when the displays change.
// The SDL host acts on them.
#pragma once

#include <cstdint>

#include "screen/letterbox.h"

// Displays beyond this many are left showing what they show. Each is a
// window (or surface) with a presenter of its own, so this is fewer than the
// monitors that share one window (kMostMonitors, screen/monitor_layout.h).
constexpr int kMaxSaverWindows = 8;

// One of the saver's windows, by the display's bounds on the desktop that it
// covers; a slot that is
// not used holds no window.
struct WindowSlot {
  bool used;
  ScreenRect area;
};

// What to do with the slots for the displays as they are now. SDL places a
// new window on the first display that holds the centre of its area, so a
// display whose centre lies on an earlier one (a mirror of it, or a second X
// screen no larger than the first) gets no window of its own: it would land
// on that earlier display, over the window there. An area without pixels
// gets none either. A window stays while a display has exactly its area (in
// any order of the displays); otherwise it closes, and a display without a
// window gets a new one in the first free slot, closed ones included.
struct WindowPlan {
  bool keep[kMaxSaverWindows];   // for a used slot: its window stays
  int openOn[kMaxSaverWindows];  // the display whose new window goes into this slot, -1 for none
};

WindowPlan planWindows(const WindowSlot* slots, const ScreenRect* displays, int displayCount);
