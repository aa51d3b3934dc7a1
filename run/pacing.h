// When the frame loop's frames may start: one pacer, held by the loop that
// steps the run, over a small clock that each display supplies (its time,
// its sleep, and its wait for the next refresh where it has one). The
// display's own wait for the refresh does not hold everywhere (a software
// renderer, a virtual X server, Wine's DirectDraw and some drivers return
// at once); there the pacer sleeps out the rest of a refresh itself, so
// that the loop never spins a core and never runs faster than the display
// refreshes. Where the frame is scaled, a step stays on the screen for as
// many refreshes as keep the ripples at about 60 steps a second. A page
// that the browser calls at each refresh asks the same pacer which
// refreshes show a new step.
#pragma once

#include <cstdint>

// A time on a steady clock, in nanoseconds from any start.
using Nanoseconds = int64_t;

constexpr Nanoseconds kMillisecond = 1000000;
constexpr Nanoseconds kSecond = 1000000000;

// How the simulation's steps follow the display's refreshes.
enum class StepPace : uint8_t {
  // One step per refresh: Windows' exclusive 512 x 384 mode, whose pictures
  // were made for its refresh.
  everyRefresh,
  // About 60 steps a second at any rate (refreshesPerStep): wherever the
  // frame is scaled to the screen, whose rate may be 144 Hz or more.
  aboutSixtyASecond,
};

// What the pacer asks of a display: its steady clock and its waits.
class FrameClock {
 public:
  virtual Nanoseconds now() = 0;
  // Sleeps until then, or returns sooner where something has come that the
  // run must see (input, a request to end). Never spins.
  virtual void sleepUntil(Nanoseconds time) = 0;
  // Whether the display can block until its next refresh (DirectDraw's
  // vertical blank, a compositor's frame callback), whether or not that
  // wait then holds.
  virtual bool canWaitForRefresh() const { return false; }
  virtual void waitForRefresh() {}

 protected:
  ~FrameClock() = default;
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

// A sleep in whole milliseconds that lasts at least the given time.
uint32_t millisecondsToSleep(Nanoseconds sleep);

// A count of a clock that ticks countsPerSecond times a second (Win32's
// performance counter) as nanoseconds, without overflow for any uptime.
Nanoseconds countToNanoseconds(int64_t count, int64_t countsPerSecond);

// The refresh rate of a host that is called at each refresh and does not
// say its rate: the median of the latest intervals between the calls, so
// that a late call or two move nothing. Longer gaps (a hidden page, a
// stall) measure nothing.
struct RefreshMeter {
  static constexpr int kIntervals = 31;
  Nanoseconds intervals[kIntervals];
  int count;
  int next;
  Nanoseconds last;  // the latest call; negative before the first
};

RefreshMeter startRefreshMeter();
void refreshArrived(RefreshMeter& meter, Nanoseconds time);
// In Hz; 0 until eight intervals are known.
double measuredRate(const RefreshMeter& meter);

class Pacer {
 public:
  // Pacing from now on, the first frame due at once. presentationMayWait:
  // the presentation itself may wait for the refresh (SDL's renderer with
  // vsync), which then sets the pace where it holds.
  Pacer(FrameClock& clock, StepPace pace, int refreshRate, bool presentationMayWait = false);

  FrameClock& clock() { return frameClock; }

  // Blocks until the next frame may be shown: the refreshes of a step where
  // the display waits for them, then whatever sleep keeps the pace.
  void waitForFrame();
  // The latest frame's presentation ran from start to end on the clock.
  void framePresented(Nanoseconds start, Nanoseconds end);

  // For hosts called at each refresh: a refresh began at time; whether it
  // shows a new step. Its rate is measured from the calls unless the
  // display said it (changeRefreshRate); the refreshes per step are chosen
  // again only when the rate moves by more than 3 %, so that a rate on a
  // boundary (90 Hz) does not flicker between two. The refresh after a long
  // gap shows one step: never a burst to catch up.
  bool refreshShowsStep(Nanoseconds time);

  // The display now refreshes at another rate; the frame already due stays
  // due, and the steps keep their pace.
  void changeRefreshRate(int refreshRate);

  int refreshesPerStep() const { return stepRefreshes; }

 private:
  void setRefreshes(Nanoseconds refresh, int refreshesPerStep);
  void sleepAfterRefreshes(Nanoseconds now);

  FrameClock& frameClock;
  StepPace pace;
  bool presentationMayWait;
  Nanoseconds refresh = 0;     // one refresh of the display
  int stepRefreshes = 1;       // how many refreshes each step's frame stays on the screen
  Nanoseconds stepPeriod = 0;  // stepRefreshes refreshes: from one step's frame to the next
  Nanoseconds nextDue = 0;
  Nanoseconds waitEnded = 0;  // when the wait before the latest frame ended
  // Hosts called at each refresh.
  RefreshMeter meter;
  bool rateKnown;      // the display said its rate
  double rateOfSteps;  // the rate the refreshes per step were chosen for
  int refreshesSinceStep;
};
