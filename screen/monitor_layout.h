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
// frame. They share one window, so a frame more costs one scaled copy; the
// ports that give each display a window of its own stop sooner
// (kMaxSaverWindows, screen/window_plan.h). The same cap holds where a port
// reads the monitors of a desk one by one (their refresh rates,
// screen/hosted_window.h).
constexpr int kMostMonitors = 16;
// The most monitors a port lists for layOutMonitors: more than get a frame,
// so that the window still covers those beyond kMostMonitors, black.
constexpr int kMostListedMonitors = 4 * kMostMonitors;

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
