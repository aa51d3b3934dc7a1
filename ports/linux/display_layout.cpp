#include "ports/linux/display_layout.h"

#include "sim/grid.h"

namespace {

bool holds(const DisplayArea& area, int64_t x, int64_t y) {
  return x >= area.x && y >= area.y && x < static_cast<int64_t>(area.x) + area.width &&
         y < static_cast<int64_t>(area.y) + area.height;
}

bool sameArea(const DisplayArea& a, const DisplayArea& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool getsWindow(const DisplayArea* displays, int index) {
  const DisplayArea& display = displays[index];
  if (display.width <= 0 || display.height <= 0) return false;
  int64_t centreX = static_cast<int64_t>(display.x) + display.width / 2;
  int64_t centreY = static_cast<int64_t>(display.y) + display.height / 2;
  for (int i = 0; i < index; ++i)
    if (holds(displays[i], centreX, centreY)) return false;
  return true;
}

}  // namespace

WindowPlan planWindows(const WindowSlot* slots, const DisplayArea* displays, int displayCount) {
  WindowPlan plan{};
  bool covered[kMaxSaverWindows] = {};
  if (displayCount > kMaxSaverWindows) displayCount = kMaxSaverWindows;
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    plan.openOn[slot] = -1;
    if (!slots[slot].used) continue;
    for (int display = 0; display < displayCount && !plan.keep[slot]; ++display) {
      if (covered[display] || !sameArea(slots[slot].area, displays[display]) || !getsWindow(displays, display))
        continue;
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

FramePoint windowToFrame(const Letterbox& picture, int windowX, int windowY) {
  return {screenToFrame(windowX, picture.x, picture.width, kWidth),
          screenToFrame(windowY, picture.y, picture.height, kHeight)};
}

FramePoint pointerStart(const Letterbox& picture) {
  return {frameToScreen(kWidth / 2, picture.x, picture.width, kWidth),
          frameToScreen(kHeight / 2, picture.y, picture.height, kHeight)};
}
