#include "run/frame_rate.h"

#include <cstdio>

FrameRateCount startFrameRateCount(Nanoseconds now) { return FrameRateCount{now, 0, 0, 0}; }

void countStep(FrameRateCount& count, Nanoseconds processorTime) {
  count.steps += 1;
  // A clock that went back (it should not) counts nothing.
  if (processorTime > 0) count.stepProcessorTime += processorTime;
}

void countPresent(FrameRateCount& count) { count.presents += 1; }

bool frameRateLine(FrameRateCount& count, Nanoseconds now, char (&line)[kFrameRateLineSize]) {
  Nanoseconds passed = now - count.secondStarted;
  if (passed < kSecond) return false;
  // Per second of what passed: a wait that overran the second by a frame
  // does not show as a frame too many.
  double seconds = static_cast<double>(passed) / kSecond;
  double millisecondsPerStep =
      count.steps > 0 ? static_cast<double>(count.stepProcessorTime) / kMillisecond / count.steps : 0.0;
  std::snprintf(line, sizeof line, "kelvo: %.1f steps/s, %.1f presents/s, %.2f ms/step\n", count.steps / seconds,
                count.presents / seconds, millisecondsPerStep);
  count = startFrameRateCount(now);
  return true;
}
