/*
 * Decides where picture and bars stand in a window, how much to redo after a resize, and which
 * refresh rate applies. It keeps no state: the caller holds the old and new layouts for
 * actOnResize to compare.
 */
#include "screen/hosted_window.h"

#include <algorithm>
#include <cstdint>

WindowLayout layOutWindow(int width, int height) {
  WindowLayout layout{};
  if (width <= 0 || height <= 0) return layout;
  ScreenRect& picture = layout.picture =
      fitFrame(std::min(width, kMostPictureWidth), std::min(height, kMostPictureHeight));
  // fitFrame centred the picture in the capped size, so it is centred again in the real one: 10000
  // x 10000 gives 8192 x 6144 at 904, 1928.
  picture.x = (width - picture.width) / 2;
  picture.y = (height - picture.height) / 2;
  Bars bars = barsAround(picture, {0, 0, width, height});
  for (int i = 0; i < bars.count; ++i) layout.bars[i] = bars.bar[i];
  layout.barCount = bars.count;
  return layout;
}

ResizeAction actOnResize(const WindowLayout& before, const WindowLayout& after) {
  if (before.picture.width != after.picture.width || before.picture.height != after.picture.height)
    return ResizeAction::remakeImage;
  bool same = before.picture == after.picture && before.barCount == after.barCount;
  for (int i = 0; same && i < before.barCount; ++i) same = before.bars[i] == after.bars[i];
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
    // The remainder is doubled too, so that half a hertz lost in the division counts: 74250000
    // over 2200 x 1125 is 30, interlaced 60.
    rate = rate * 2 + rest * 2 / pixelsPerRefresh;
    rest = rest * 2 % pixelsPerRefresh;
  }
  // True from half upwards, without doubling rest: 148351648 over 2475000 is 59 with 2326648 left,
  // so 60.
  if (rest >= pixelsPerRefresh - rest) rate += 1;  // to the nearest whole Hz
  return static_cast<int>(std::min<uint64_t>(rate, INT32_MAX));
}

int refreshRateAt(const MonitorRate* monitors, int count, int x, int y) {
  // Where areas overlap, as on mirrored monitors, the first in the list wins.
  for (int i = 0; i < count; ++i)
    if (monitors[i].area.contains(x, y)) return monitors[i].refreshRate;
  return 0;
}
