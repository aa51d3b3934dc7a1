#include "screen/monitor_layout.h"

#include <algorithm>

MonitorLayout layOutMonitors(const DeskMonitor* monitors, int count) {
  MonitorLayout layout{};
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool primaryFound = false, covered = false;
  for (int i = 0; i < count; ++i) {
    const ScreenRect& area = monitors[i].area;
    if (area.width <= 0 || area.height <= 0) continue;
    int64_t areaRight = int64_t{area.x} + area.width, areaBottom = int64_t{area.y} + area.height;
    if (!covered) {
      left = area.x, top = area.y, right = areaRight, bottom = areaBottom;
      covered = true;
    } else {
      left = std::min<int64_t>(left, area.x), top = std::min<int64_t>(top, area.y);
      right = std::max(right, areaRight), bottom = std::max(bottom, areaBottom);
    }
    // The window covers the monitors beyond the most too, black.
    if (layout.count == kMostMonitors) continue;
    if (monitors[i].primary && !primaryFound) {
      layout.pointerMonitor = layout.count;
      primaryFound = true;
    }
    layout.monitor[layout.count] = area;
    ++layout.count;
  }
  layout.windowLeft = static_cast<int32_t>(left);
  layout.windowTop = static_cast<int32_t>(top);
  layout.windowWidth = static_cast<int32_t>(std::min<int64_t>(right - left, INT32_MAX));
  layout.windowHeight = static_cast<int32_t>(std::min<int64_t>(bottom - top, INT32_MAX));
  for (int i = 0; i < layout.count; ++i) {
    ScreenRect& monitor = layout.monitor[i];
    monitor.x -= layout.windowLeft;
    monitor.y -= layout.windowTop;
    ScreenRect frame = fitFrame(monitor.width, monitor.height);
    layout.frame[i] = {monitor.x + frame.x, monitor.y + frame.y, frame.width, frame.height};
  }
  return layout;
}
