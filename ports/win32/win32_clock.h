// The Win32 displays' clock for the loop's pacer: the performance counter, Sleep in
// whole milliseconds with the system's timer at 1 ms for the run, and
// DirectDraw's wait for the vertical blank where there is an object to ask.
#pragma once

#include <windows.h>
// windows.h first: ddraw.h needs its types.
#include <ddraw.h>

#include "run/pacing.h"

class Win32Clock final : public FrameClock {
 public:
  // From open to close of a display: the timer's granularity for the run,
  // and the DirectDraw object to wait on (null for none).
  void start(IDirectDraw* directDraw);
  void stop();

  Nanoseconds now() override;
  void sleepUntil(Nanoseconds time) override;
  // The refreshes are DirectDraw's vertical blanks.
  bool canWaitForRefresh() const override { return directDraw != nullptr; }
  void waitForRefresh() override;

 private:
  IDirectDraw* directDraw = nullptr;
  // Sleep's granularity is raised to a millisecond for the run; without it
  // a sleep lasts whole ticks of about 15.6 ms.
  bool timerPeriodSet = false;
};
