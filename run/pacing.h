// When the frame loop's frames may start. The display's own wait for the
// refresh does not hold everywhere (a software renderer, a virtual X server,
// Wine's DirectDraw and some drivers return at once); there the loop sleeps
// out the rest of a refresh itself, so that it never spins a core and never
// runs faster than the display refreshes. Where the frame is scaled, a step
// stays on the screen for as many refreshes as keep the ripples at about 60
// steps a second, and the loop sleeps through them. The decisions are pure
// functions of times on one steady clock, shared by every port and tested
// on a fake clock; the ports only read the clock, wait and sleep.
#pragma once

#include <cstdint>

// A time on a steady clock, in nanoseconds from any start.
using Nanoseconds = int64_t;

constexpr Nanoseconds kMillisecond = 1000000;
constexpr Nanoseconds kSecond = 1000000000;

// How the simulation's steps follow the display's refreshes.
enum class StepPace : uint8_t {
  // One step per refresh: Windows' exclusive 512 x 384 mode, as it always was.
  everyRefresh,
  // About 60 steps a second at any rate (refreshesPerStep): wherever the
  // frame is scaled to the screen, whose rate may be 144 Hz or more.
  aboutSixtyASecond,
};

struct FramePacing {
  StepPace pace;
  Nanoseconds refresh;    // one refresh of the display
  int refreshesPerStep;   // how many refreshes each step's frame stays on the screen
  Nanoseconds step;       // refreshesPerStep refreshes: from one step's frame to the next
  Nanoseconds due;        // when the next frame may start
  Nanoseconds waitEnded;  // when the wait before the latest frame ended
};

// One refresh at the rate the display reports, in Hz. A rate from 24 to 500
// is taken as it is; anything else (0 for unknown, 1 for the hardware's
// default, nonsense) counts as 60.
Nanoseconds refreshPeriod(int refreshRate);

// How many refreshes one simulation step stays on the screen, so that the
// ripples advance about 60 times a second whatever the display's rate (in
// Hz, fractions allowed): the whole number nearest to rate / 60, at least
// 1. So 50 to 89 Hz step at every refresh, 120 Hz at every second one, 144
// Hz at every second one (72 steps a second), 165 Hz at every third. A rate
// that refreshPeriod would not take (unknown, nonsense) counts as 60.
int refreshesPerStep(double refreshRate);

// Pacing from now on, the first frame due at once.
FramePacing startPacing(StepPace pace, int refreshRate, Nanoseconds now);

// The display now refreshes at another rate; the frame already due stays
// due, and the steps keep their pace.
void changeRefreshRate(FramePacing& pacing, int refreshRate);

// The frame after the one due at due, one step's period later; after a
// stall of more than that, now: the loop starts afresh rather than catch up
// with a burst of frames.
Nanoseconds nextFrameDue(Nanoseconds due, Nanoseconds period, Nanoseconds now);

// The wait before a frame ended at now (after any sleep).
void waitEnded(FramePacing& pacing, Nanoseconds now);

// For a port whose presentation may itself wait for the refresh (SDL's
// renderer with vsync): it waits until pacing.due, presents, then tells how
// the presentation went. A presentation that took more than a third of a
// refresh held for vsync, which then sets the pace: the next wait ends half
// a refresh before the refresh that the next step's frame is for, early
// enough to reach it and late enough to let the ones between pass, and a
// vsync that stops holding cannot let the loop run away. Otherwise frames
// are due one step's period apart.
void framePresented(FramePacing& pacing, Nanoseconds presentStart, Nanoseconds presentEnd,
                    bool presentationCanWaitForRefresh);

// For a port whose wait for the vertical blank may return at once
// (DirectDraw): how many vertical blanks to wait for before the next frame,
// the frame having been computed by now: the refreshes of a step that have
// not passed since the wait before the latest frame ended, at least one.
int verticalBlanksToWait(const FramePacing& pacing, Nanoseconds now);

// The waits returned at now; how long to sleep before the frame. Waits
// that ended at least 9/10 of a step's period after the one before held (or
// the frame took that long): no sleep. Otherwise the sleep reaches the next
// frame's due time, a step's period after the last one's, so that the
// frames keep their pace on average however coarsely the system sleeps.
Nanoseconds sleepAfterVerticalBlank(FramePacing& pacing, Nanoseconds now);

// A sleep in whole milliseconds that lasts at least the given time.
uint32_t millisecondsToSleep(Nanoseconds sleep);

// A count of a clock that ticks countsPerSecond times a second (Win32's
// performance counter) as nanoseconds, without overflow for any uptime.
Nanoseconds countToNanoseconds(int64_t count, int64_t countsPerSecond);
