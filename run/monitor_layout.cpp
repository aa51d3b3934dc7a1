/*
 * Turns monitor rectangles into one window that spans them and a fitted picture for each monitor
 * kept. The first loop gathers the bounds in desktop coordinates; the second can shift the
 * monitors into the window only once its corner is final.
 */
#include "run/monitor_layout.h"

#include <algorithm>

MonitorLayout layOutMonitors(const MonitorArea* monitors, int count) {
  MonitorLayout layout{};
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool primaryFound = false, covered = false;
  for (int i = 0; i < count; ++i) {
    const MonitorArea& area = monitors[i];
    if (area.width <= 0 || area.height <= 0) continue;
    int64_t areaRight = int64_t{area.left} + area.width, areaBottom = int64_t{area.top} + area.height;
    if (!covered) {
      left = area.left, top = area.top, right = areaRight, bottom = areaBottom;
      covered = true;
    } else {
      left = std::min<int64_t>(left, area.left), top = std::min<int64_t>(top, area.top);
      right = std::max(right, areaRight), bottom = std::max(bottom, areaBottom);
    }
    // The window covers the monitors beyond the most too, black.
    if (layout.count == kMostMonitors) continue;
    // The index counts the monitors kept, not those given, since empty ones are skipped; it stays
    // 0 where no kept monitor is primary.
    if (area.primary && !primaryFound) {
      layout.pointerMonitor = layout.count;
      primaryFound = true;
    }
    layout.monitor[layout.count] = {area.left, area.top, area.width, area.height};
    ++layout.count;
  }
  layout.windowLeft = static_cast<int32_t>(left);
  layout.windowTop = static_cast<int32_t>(top);
  layout.windowWidth = static_cast<int32_t>(std::min<int64_t>(right - left, INT32_MAX));
  layout.windowHeight = static_cast<int32_t>(std::min<int64_t>(bottom - top, INT32_MAX));
  for (int i = 0; i < layout.count; ++i) {
    Letterbox& monitor = layout.monitor[i];
    // Desktop coordinates may be negative: monitors at -1920 and 0 give windowLeft -1920 and land
    // at 0 and 1920.
    monitor.x -= layout.windowLeft;
    monitor.y -= layout.windowTop;
    Letterbox frame = fitFrame(monitor.width, monitor.height);
    layout.frame[i] = {monitor.x + frame.x, monitor.y + frame.y, frame.width, frame.height};
  }
  return layout;
}
