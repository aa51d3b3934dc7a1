// The Linux port's clock for the pacer: the monotonic clock, and sleeps that
// a signal to end cuts short, so that a saver daemon's SIGTERM is answered
// within the wait and not a frame later.
#pragma once

#include "run/pacing.h"

class SteadyClock final : public FrameClock {
 public:
  Nanoseconds now() override;
  void sleepUntil(Nanoseconds time) override;
};

// The thread's processor time, for kelvo --fps.
Nanoseconds threadProcessorTime();
