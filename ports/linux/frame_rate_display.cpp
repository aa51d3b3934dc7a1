#include "ports/linux/frame_rate_display.h"

#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

Nanoseconds readClock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<Nanoseconds>(now.tv_sec) * kSecond + now.tv_nsec;
}

Nanoseconds processorTime() { return readClock(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace

WindowHandle FrameRateDisplay::open(MessageHandler& saverWindow, const char* title, int width, int height,
                                    int bitsPerPixel) {
  WindowHandle window = shown.open(saverWindow, title, width, height, bitsPerPixel);
  count = startFrameRateCount(readClock(CLOCK_MONOTONIC));
  leftDisplay = processorTime();
  return window;
}

int32_t FrameRateDisplay::waitForVerticalBlank() {
  countStep(count, processorTime() - leftDisplay);
  return shown.waitForVerticalBlank();
}

void FrameRateDisplay::present(const FrameBuffer& frame) {
  shown.present(frame);
  countPresent(count);
  char line[kFrameRateLineSize];
  // One write of the whole line, from a buffer of fixed size.
  if (frameRateLine(count, readClock(CLOCK_MONOTONIC), line)) {
    ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
    static_cast<void>(written);  // a closed standard error loses the line, nothing more
  }
}

void FrameRateDisplay::pumpEvents() {
  shown.pumpEvents();
  leftDisplay = processorTime();
}
