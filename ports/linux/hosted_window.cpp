#include "ports/linux/hosted_window.h"

#include <algorithm>
#include <cstdint>

namespace {

void addBar(WindowLayout& layout, int x, int y, int width, int height) {
  if (width > 0 && height > 0) layout.bars[layout.barCount++] = Letterbox{x, y, width, height};
}

bool sameBox(const Letterbox& a, const Letterbox& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

WindowLayout layOutWindow(int width, int height) {
  WindowLayout layout{};
  if (width <= 0 || height <= 0) return layout;
  Letterbox& picture = layout.picture =
      fitFrame(std::min(width, kMostPictureWidth), std::min(height, kMostPictureHeight));
  picture.x = (width - picture.width) / 2;
  picture.y = (height - picture.height) / 2;
  int below = picture.y + picture.height;
  int right = picture.x + picture.width;
  addBar(layout, 0, 0, width, picture.y);
  addBar(layout, 0, below, width, height - below);
  addBar(layout, 0, picture.y, picture.x, picture.height);
  addBar(layout, right, picture.y, width - right, picture.height);
  return layout;
}

ResizeAction actOnResize(const WindowLayout& before, const WindowLayout& after) {
  if (before.picture.width != after.picture.width || before.picture.height != after.picture.height)
    return ResizeAction::remakeImage;
  bool same = sameBox(before.picture, after.picture) && before.barCount == after.barCount;
  for (int i = 0; same && i < before.barCount; ++i) same = sameBox(before.bars[i], after.bars[i]);
  return same ? ResizeAction::nothing : ResizeAction::repaintBars;
}

int modeRefreshRate(uint64_t dotClock, uint32_t horizontalTotal, uint32_t verticalTotal, bool interlaced,
                    bool doubleScan) {
  // An interlaced mode shows half its lines per refresh; a double-scanned
  // one each line twice.
  uint64_t lines = verticalTotal;
  if (doubleScan) lines *= 2;
  uint64_t pixelsPerRefresh = static_cast<uint64_t>(horizontalTotal) * lines;
  if (pixelsPerRefresh == 0) return 0;
  uint64_t rate = dotClock / pixelsPerRefresh;
  uint64_t rest = dotClock % pixelsPerRefresh;
  if (interlaced) {
    rate = rate * 2 + rest * 2 / pixelsPerRefresh;
    rest = rest * 2 % pixelsPerRefresh;
  }
  if (rest >= pixelsPerRefresh - rest) rate += 1;  // to the nearest whole Hz
  return static_cast<int>(std::min<uint64_t>(rate, INT32_MAX));
}

int refreshRateAt(const MonitorArea* monitors, int count, int x, int y) {
  for (int i = 0; i < count; ++i) {
    const MonitorArea& monitor = monitors[i];
    int64_t dx = static_cast<int64_t>(x) - monitor.x, dy = static_cast<int64_t>(y) - monitor.y;
    if (dx >= 0 && dy >= 0 && dx < monitor.width && dy < monitor.height) return monitor.refreshRate;
  }
  return 0;
}
