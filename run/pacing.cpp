#include "run/pacing.h"

#include <algorithm>
#include <cmath>

Nanoseconds refreshPeriod(int refreshRate) {
  if (refreshRate < 24 || refreshRate > 500) refreshRate = 60;
  return kSecond / refreshRate;
}

int refreshesPerStep(double refreshRate) {
  // Unknown (0), nonsense and NaN alike.
  if (!(refreshRate >= 24 && refreshRate <= 500)) return 1;
  return std::max(1, static_cast<int>(std::lround(refreshRate / 60)));
}

uint32_t millisecondsToSleep(Nanoseconds sleep) {
  if (sleep <= 0) return 0;
  return static_cast<uint32_t>(std::min<Nanoseconds>((sleep + kMillisecond - 1) / kMillisecond, 1000));
}

Nanoseconds countToNanoseconds(int64_t count, int64_t countsPerSecond) {
  return count / countsPerSecond * kSecond + count % countsPerSecond * kSecond / countsPerSecond;
}

RefreshMeter startRefreshMeter() { return RefreshMeter{{}, 0, 0, -1}; }

void refreshArrived(RefreshMeter& meter, Nanoseconds time) {
  constexpr Nanoseconds kLongestInterval = 100 * kMillisecond;
  if (meter.last >= 0) {
    Nanoseconds interval = time - meter.last;
    if (interval > 0 && interval < kLongestInterval) {
      meter.intervals[meter.next] = interval;
      meter.next = (meter.next + 1) % RefreshMeter::kIntervals;
      meter.count = std::min(meter.count + 1, RefreshMeter::kIntervals);
    }
  }
  meter.last = time;
}

double measuredRate(const RefreshMeter& meter) {
  if (meter.count < 8) return 0;
  Nanoseconds sorted[RefreshMeter::kIntervals];
  std::copy(meter.intervals, meter.intervals + meter.count, sorted);
  std::sort(sorted, sorted + meter.count);
  return static_cast<double>(kSecond) / static_cast<double>(sorted[meter.count / 2]);
}

namespace {

// The frame after the one due at due, one step's period later; after a
// stall of more than that, now: the loop starts afresh rather than catch up
// with a burst of frames.
Nanoseconds nextFrameDue(Nanoseconds due, Nanoseconds period, Nanoseconds now) {
  due += period;
  return due < now - period ? now : due;
}

}  // namespace

Pacer::Pacer(FrameClock& clock, StepPace pace, int refreshRate, bool presentationMayWait)
    : frameClock(clock),
      pace(pace),
      presentationMayWait(presentationMayWait),
      meter(startRefreshMeter()),
      rateKnown(false),
      rateOfSteps(0),
      refreshesSinceStep(0) {
  changeRefreshRate(refreshRate);
  // The first frame goes at once, as if the wait before one had ended a
  // step ago.
  nextDue = frameClock.now();
  waitEnded = nextDue - stepPeriod;
}

void Pacer::setRefreshes(Nanoseconds refreshNanoseconds, int refreshesPerStep) {
  refresh = refreshNanoseconds;
  stepRefreshes = pace == StepPace::aboutSixtyASecond ? refreshesPerStep : 1;
  stepPeriod = refresh * stepRefreshes;
}

void Pacer::changeRefreshRate(int refreshRate) {
  setRefreshes(refreshPeriod(refreshRate), ::refreshesPerStep(refreshRate));
  rateKnown = refreshRate != 0;
}

// Waits that ended at least 9/10 of a step's period after the one before
// held (or the frame took that long): no sleep. Otherwise the sleep reaches
// the next frame's due time, a step's period after the last one's, so that
// the frames keep their pace on average however coarsely the system sleeps.
void Pacer::sleepAfterRefreshes(Nanoseconds now) {
  if (now - waitEnded >= stepPeriod * 9 / 10) {
    nextDue = now;
    return;
  }
  nextDue = nextFrameDue(nextDue, stepPeriod, now);
  if (nextDue > now) frameClock.sleepUntil(nextDue);
}

void Pacer::waitForFrame() {
  if (frameClock.canWaitForRefresh()) {
    // The refreshes of a step that have not passed since the wait before
    // the latest frame ended, at least one: the frame is computed by now.
    Nanoseconds passed = std::max<Nanoseconds>(frameClock.now() - waitEnded, 0);
    auto refreshes = std::max<Nanoseconds>(stepRefreshes - passed / refresh, 1);
    for (; refreshes > 0; --refreshes) frameClock.waitForRefresh();
    sleepAfterRefreshes(frameClock.now());
  } else if (nextDue > frameClock.now()) {
    // The refresh is waited for in the presentation where vsync holds; the
    // sleep ends in time for it (see framePresented).
    frameClock.sleepUntil(nextDue);
  }
  waitEnded = frameClock.now();
}

// A presentation that took more than a third of a refresh held for vsync,
// which then sets the pace: the next wait ends half a refresh before the
// refresh that the next step's frame is for, early enough to reach it and
// late enough to let the ones between pass, and a vsync that stops holding
// cannot let the loop run away. Otherwise frames are due one step's period
// apart. Where the pacer waits for the refreshes itself, those set it.
void Pacer::framePresented(Nanoseconds start, Nanoseconds end) {
  if (frameClock.canWaitForRefresh()) return;
  if (presentationMayWait && end - start > refresh / 3) {
    constexpr Nanoseconds kMargin = 2 * kMillisecond;
    nextDue = std::max(end + stepPeriod - refresh / 2, waitEnded + stepPeriod - kMargin);
  } else {
    nextDue = nextFrameDue(nextDue, stepPeriod, end);
  }
}

bool Pacer::refreshShowsStep(Nanoseconds time) {
  refreshArrived(meter, time);
  double rate = rateKnown ? 0 : measuredRate(meter);
  if (rate > 0 && std::abs(rate - rateOfSteps) > 0.03 * rateOfSteps) {
    setRefreshes(static_cast<Nanoseconds>(static_cast<double>(kSecond) / rate), ::refreshesPerStep(rate));
    rateOfSteps = rate;
  }
  refreshesSinceStep += 1;
  if (refreshesSinceStep < stepRefreshes) return false;
  refreshesSinceStep = 0;
  return true;
}
