#include "screen/window_plan.h"

#include "sim/grid.h"

namespace {

bool getsWindow(const ScreenRect* displays, int index) {
  const ScreenRect& display = displays[index];
  if (display.width <= 0 || display.height <= 0) return false;
  int64_t centreX = static_cast<int64_t>(display.x) + display.width / 2;
  int64_t centreY = static_cast<int64_t>(display.y) + display.height / 2;
  for (int i = 0; i < index; ++i)
    if (displays[i].contains(centreX, centreY)) return false;
  return true;
}

}  // namespace

WindowPlan planWindows(const WindowSlot* slots, const ScreenRect* displays, int displayCount) {
  WindowPlan plan{};
  bool covered[kMaxSaverWindows] = {};
  if (displayCount > kMaxSaverWindows) displayCount = kMaxSaverWindows;
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    plan.openOn[slot] = -1;
    if (!slots[slot].used) continue;
    for (int display = 0; display < displayCount && !plan.keep[slot]; ++display) {
      if (covered[display] || !(slots[slot].area == displays[display]) || !getsWindow(displays, display)) continue;
      covered[display] = true;
      plan.keep[slot] = true;
    }
  }
  int slot = 0;
  for (int display = 0; display < displayCount; ++display) {
    if (covered[display] || !getsWindow(displays, display)) continue;
    while (slot < kMaxSaverWindows && plan.keep[slot]) ++slot;
    if (slot == kMaxSaverWindows) break;
    plan.openOn[slot++] = display;
  }
  return plan;
}
