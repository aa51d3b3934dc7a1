// What the saver reports once a second when asked (kelvo --fps): the steps
// and the presentations of that second, and the processor time a step took
// on average. Counted in a value the display's owner holds; the line is
// made in a buffer of fixed size, so counting and reporting allocate
// nothing in the frame loop.
#pragma once

#include "run/pacing.h"

// Long enough for any counts: "kelvo: " and three numbers of up to 20 digits.
constexpr int kFrameRateLineSize = 128;

struct FrameRateCount {
  Nanoseconds secondStarted;  // when the counted second began
  int steps;
  int presents;
  Nanoseconds stepProcessorTime;  // of the steps counted
};

FrameRateCount startFrameRateCount(Nanoseconds now);

// A step that took processorTime of the thread's processor time.
void countStep(FrameRateCount& count, Nanoseconds processorTime);
void countPresent(FrameRateCount& count);

// Once a second or more has passed since the counted second began: writes
// "kelvo: 72.0 steps/s, 72.0 presents/s, 0.21 ms/step" and a newline into
// line, starts counting the next second at now and gives true. Otherwise
// false and the count goes on. A second without steps reports 0.00 ms/step.
bool frameRateLine(FrameRateCount& count, Nanoseconds now, char (&line)[kFrameRateLineSize]);
