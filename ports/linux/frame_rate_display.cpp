#include "ports/linux/frame_rate_display.h"

#include <unistd.h>

#include <cstring>

#include "ports/linux/process/steady_clock.h"

bool FrameRateDisplay::open() {
  bool opened = shown.open();
  if (opened) count = startFrameRateCount(shown.clock().now());
  leftDisplay = threadProcessorTime();
  return opened;
}

void FrameRateDisplay::present(const FrameBuffer& frame) {
  countStep(count, threadProcessorTime() - leftDisplay);
  shown.present(frame);
  countPresent(count);
  char line[kFrameRateLineSize];
  // One write of the whole line, from a buffer of fixed size.
  if (frameRateLine(count, shown.clock().now(), line)) {
    ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
    static_cast<void>(written);  // a closed standard error loses the line, nothing more
  }
}

void FrameRateDisplay::pumpEvents(SaverEvents& events) {
  shown.pumpEvents(events);
  leftDisplay = threadProcessorTime();
}
