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

FramePacing startPacing(StepPace pace, int refreshRate, Nanoseconds now) {
  FramePacing pacing{pace, 0, 1, 0, now, now};
  changeRefreshRate(pacing, refreshRate);
  // As if the wait before a frame had ended a step ago: the first frame
  // goes at once.
  pacing.waitEnded = now - pacing.step;
  return pacing;
}

void changeRefreshRate(FramePacing& pacing, int refreshRate) {
  pacing.refresh = refreshPeriod(refreshRate);
  pacing.refreshesPerStep = pacing.pace == StepPace::aboutSixtyASecond ? refreshesPerStep(refreshRate) : 1;
  pacing.step = pacing.refresh * pacing.refreshesPerStep;
}

Nanoseconds nextFrameDue(Nanoseconds due, Nanoseconds period, Nanoseconds now) {
  due += period;
  return due < now - period ? now : due;
}

void waitEnded(FramePacing& pacing, Nanoseconds now) { pacing.waitEnded = now; }

void framePresented(FramePacing& pacing, Nanoseconds presentStart, Nanoseconds presentEnd,
                    bool presentationCanWaitForRefresh) {
  if (presentationCanWaitForRefresh && presentEnd - presentStart > pacing.refresh / 3) {
    constexpr Nanoseconds kMargin = 2 * kMillisecond;
    pacing.due = std::max(presentEnd + pacing.step - pacing.refresh / 2, pacing.waitEnded + pacing.step - kMargin);
  } else {
    pacing.due = nextFrameDue(pacing.due, pacing.step, presentEnd);
  }
}

int verticalBlanksToWait(const FramePacing& pacing, Nanoseconds now) {
  Nanoseconds passed = std::max<Nanoseconds>(now - pacing.waitEnded, 0);
  return static_cast<int>(std::max<Nanoseconds>(pacing.refreshesPerStep - passed / pacing.refresh, 1));
}

Nanoseconds sleepAfterVerticalBlank(FramePacing& pacing, Nanoseconds now) {
  if (now - pacing.waitEnded >= pacing.step * 9 / 10) {
    pacing.due = now;
    return 0;
  }
  pacing.due = nextFrameDue(pacing.due, pacing.step, now);
  return std::max<Nanoseconds>(pacing.due - now, 0);
}

uint32_t millisecondsToSleep(Nanoseconds sleep) {
  if (sleep <= 0) return 0;
  return static_cast<uint32_t>(std::min<Nanoseconds>((sleep + kMillisecond - 1) / kMillisecond, 1000));
}

Nanoseconds countToNanoseconds(int64_t count, int64_t countsPerSecond) {
  return count / countsPerSecond * kSecond + count % countsPerSecond * kSecond / countsPerSecond;
}
