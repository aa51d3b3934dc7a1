#include "ports/linux/frame_rate_display.h"

#include <unistd.h>

#include <cstring>

#include "ports/linux/steady_clock.h"

bool FrameRateDisplay::open(SaverInput& input) {
  bool opened = shown.open(input);
  if (opened) count = startFrameRateCount(shown.pacer().clock().now());
  leftDisplay = threadProcessorTime();
  return opened;
}

void FrameRateDisplay::present(const FrameBuffer& frame) {
  countStep(count, threadProcessorTime() - leftDisplay);
  shown.present(frame);
  countPresent(count);
  char line[kFrameRateLineSize];
  // One write of the whole line, from a buffer of fixed size.
  if (frameRateLine(count, shown.pacer().clock().now(), line)) {
    ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
    static_cast<void>(written);  // a closed standard error loses the line, nothing more
  }
}

void FrameRateDisplay::pumpEvents() {
  shown.pumpEvents();
  leftDisplay = threadProcessorTime();
}
