// Where the frame stands on a desk of several monitors, where the mode is
// left alone: one window over the rectangle that holds every monitor, and
// on each monitor the frame as large as it fits with its 4:3 shape kept,
// centred, black bars around it. Decided without a display, so that
// arrangements of monitors can be tested.
#pragma once

#include <cstdint>

#include "screen/letterbox.h"

// A monitor on the desktop, in its coordinates: the primary monitor's top
// left corner is (0, 0), and others may lie left of it or above it.
struct DeskMonitor {
  ScreenRect area;
  bool primary;
};

// Monitors beyond this many are covered by the window, black, without a
// frame.
constexpr int kMostMonitors = 16;

struct MonitorLayout {
  // The window, in desktop coordinates.
  int32_t windowLeft, windowTop, windowWidth, windowHeight;
  int count;
  // Each monitor and its frame, in the window's client coordinates.
  ScreenRect monitor[kMostMonitors];
  ScreenRect frame[kMostMonitors];
  // The monitor whose frame the pointer is put on, and in whose frame mouse
  // positions are read: the primary one, else the first.
  int pointerMonitor;
};

// The layout for monitors that have pixels (the others are left out); none
// at all gives a layout without a monitor.
MonitorLayout layOutMonitors(const DeskMonitor* monitors, int count);
