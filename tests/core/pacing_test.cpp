// The pacer on a fake clock: displays whose wait for the refresh holds or
// returns at once, at rates from 50 to 360 Hz, systems that sleep exactly
// or in coarse ticks, stalls and changes of the refresh rate. Each case
// runs the frame loop (compute, the pacer's wait, present) for twelve
// simulated seconds over a clock of the kind a port supplies, and looks at
// the frames of the last ten (after a change of rate has passed, or from the
// end of a stall on). Where the frame is scaled, steps come about 60 times a
// second at any rate; in Windows' exclusive mode one per refresh. Hosts
// called at each refresh ask the same pacer which refreshes show a step.
#include "run/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr Nanoseconds kRun = 12 * kSecond;
constexpr Nanoseconds kMeasureFrom = 2 * kSecond;
constexpr Nanoseconds kEvent = 1 * kSecond;  // when a stall or a rate change happens
constexpr Nanoseconds kTick = 15625000;      // Windows' default timer tick, 1/64 s

// The display refreshes at multiples of its period, from clock 0, and from
// a change of rate on at multiples of the new one.
struct Display {
  int rate;                  // as reported
  int rateAfterChange;       // 0: no change
  Nanoseconds fasterBy;      // the true period is this much shorter than reported
  bool rateUnknown = false;  // the port reads 0 for the rate
  Nanoseconds refreshAfter(Nanoseconds now) const {
    Nanoseconds start = 0, period = kSecond / rate - fasterBy;
    if (rateAfterChange != 0 && now >= kEvent) start = kEvent, period = kSecond / rateAfterChange - fasterBy;
    return start + ((now - start) / period + 1) * period;
  }
};

// The system's sleep: it wakes on the first tick at or after the time asked
// for (exactly, with no tick), then overshoots.
struct SystemSleep {
  Nanoseconds tick;
  Nanoseconds overshoot;
  Nanoseconds wakeFor(Nanoseconds due) const {
    if (tick > 0) due = (due + tick - 1) / tick * tick;
    return due + overshoot;
  }
};

struct Case {
  const char* name;
  Display display;
  bool waitHolds;  // the port's own wait for the refresh blocks until it comes
  SystemSleep sleep;
  Nanoseconds work;   // computing a frame
  Nanoseconds stall;  // one frame at kEvent takes this much longer
  // What the frames of the measured seconds must show.
  int minFramesPerSecond, maxFramesPerSecond;
  Nanoseconds shortestGap, longestGap;  // between frames shown
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

struct Shown {
  std::vector<Nanoseconds> times;  // when each frame reached the screen
  Nanoseconds slept = 0;
};

// Frames per second, and the shortest and longest gaps, over the measured seconds.
struct Summary {
  double framesPerSecond;
  Nanoseconds shortestGap, longestGap;
};

// After a stall the frames are measured from its end on, where a loop that
// catches up would show a burst.
Summary summarise(const Case& c, const Shown& shown) {
  Nanoseconds from = c.stall > 0 ? kEvent + c.stall : kMeasureFrom;
  std::vector<Nanoseconds> times;
  for (Nanoseconds t : shown.times)
    if (t >= from && t < kRun) times.push_back(t);
  Summary summary = {static_cast<double>(times.size()) * kSecond / (kRun - from), kSecond, 0};
  for (size_t i = 1; i < times.size(); ++i) {
    summary.shortestGap = std::min(summary.shortestGap, times[i] - times[i - 1]);
    summary.longestGap = std::max(summary.longestGap, times[i] - times[i - 1]);
  }
  return summary;
}

void expectShown(const Case& c, const Shown& shown) {
  Summary s = summarise(c, shown);
  // Where the display's wait does not block, the loop sleeps out the
  // refresh: most of the time, since a frame costs 1.5 ms of 16.7 here.
  if (!c.waitHolds) {
    EXPECT_GT(static_cast<double>(shown.slept) / kRun, 0.7) << "the loop spins";
  }
  EXPECT_GE(s.framesPerSecond, c.minFramesPerSecond);
  EXPECT_LE(s.framesPerSecond, c.maxFramesPerSecond);
  EXPECT_GE(s.shortestGap, c.shortestGap) << "a burst of frames";
  EXPECT_LE(s.longestGap, c.longestGap) << "a refresh without its frame";
}

// The platform's clock as the pacer sees it, over the simulated display and
// system: a port's sleep, and where it has one (DirectDraw) its wait for the
// vertical blank, which holds or returns at once. A port that sleeps in
// whole milliseconds (Win32's Sleep) rounds its sleeps up.
struct SimulatedClock final : FrameClock {
  SimulatedClock(const Case& c, bool waitsForBlanks, bool wholeMilliseconds)
      : c(c), waitsForBlanks(waitsForBlanks), wholeMilliseconds(wholeMilliseconds) {}
  const Case& c;
  bool waitsForBlanks, wholeMilliseconds;
  Nanoseconds time = 0;
  Nanoseconds slept = 0;

  Nanoseconds now() override { return time; }
  void sleepUntil(Nanoseconds until) override {
    if (until <= time) return;
    if (wholeMilliseconds) until = time + millisecondsToSleep(until - time) * kMillisecond;
    Nanoseconds woke = c.sleep.wakeFor(until);
    slept += woke - time;
    time = woke;
  }
  bool canWaitForRefresh() const override { return waitsForBlanks; }
  void waitForRefresh() override {
    if (c.waitHolds) time = c.display.refreshAfter(time);
  }
};

// The frame loop on the simulated clock, with the real pacer: the frame's
// computing (where a stall, and a change of rate that the port reads when
// the display changes, happen at kEvent), the pacer's wait, the
// presentation, which waits for the refresh where vsync holds (Linux) or
// is a short copy after the vertical blank (Win32).
Shown runLoop(const Case& c, StepPace pace, bool waitsForBlanks) {
  SimulatedClock clock(c, waitsForBlanks, waitsForBlanks);
  Pacer pacer(clock, pace, c.display.rateUnknown ? 0 : c.display.rate, !waitsForBlanks);
  Shown shown;
  bool eventPassed = false;
  while (clock.time < kRun) {
    clock.time += c.work;
    if (!eventPassed && clock.time >= kEvent) {
      eventPassed = true;
      clock.time += c.stall;
      if (c.display.rateAfterChange != 0) pacer.changeRefreshRate(c.display.rateAfterChange);
    }
    pacer.waitForFrame();
    Nanoseconds start = clock.time;
    if (waitsForBlanks) {
      shown.times.push_back(clock.time);
      clock.time += kMillisecond / 2;
    } else {
      clock.time = c.waitHolds ? c.display.refreshAfter(clock.time) : clock.time + kMillisecond / 2;
      shown.times.push_back(clock.time);
    }
    pacer.framePresented(start, clock.time);
  }
  shown.slept = clock.slept;
  return shown;
}

// The Linux port, which scales its frame: the wait sleeps until the frame is
// due, and the presentation waits for the refresh where vsync holds.
Shown runPresentationPacedLoop(const Case& c) { return runLoop(c, StepPace::aboutSixtyASecond, false); }

// The Win32 port: DirectDraw's waits for the vertical blank, then whatever
// sleep the pacing asks for, in whole milliseconds.
Shown runVerticalBlankLoop(const Case& c, StepPace pace) { return runLoop(c, pace, true); }

constexpr Nanoseconds ms(double milliseconds) { return static_cast<Nanoseconds>(milliseconds * kMillisecond); }

const SystemSleep kExact = {0, 0};
const SystemSleep kOvershooting = {0, ms(2)};
const SystemSleep kMillisecondTicks = {kMillisecond, 0};
const SystemSleep kWindowsTicks = {kTick, 0};

std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

class PresentationPacedLoop : public testing::TestWithParam<Case> {};

TEST_P(PresentationPacedLoop, ShowsAFramePerRefreshWithoutBurstsOrSpinning) {
  expectShown(GetParam(), runPresentationPacedLoop(GetParam()));
}

// 60 Hz refreshes every 16.67 ms; frames take 1 ms to compute unless said.
INSTANTIATE_TEST_SUITE_P(
    Linux, PresentationPacedLoop,
    testing::Values(
        // vsync holds: a frame at every refresh, none missed.
        Case{"Steady60HzVsyncHolds", {60, 0, 0}, true, kExact, ms(1), 0, 59, 61, ms(16), ms(17.5)},
        // A display a little faster than it says (60.2 Hz): vsync sets the pace.
        Case{"VsyncHoldsOnADisplayFasterThanReported", {60, 0, 55000}, true, kExact, ms(1), 0, 60, 61, ms(16), ms(17)},
        Case{"Steady60HzVsyncHoldsSlowFrames", {60, 0, 0}, true, kExact, ms(12), 0, 59, 61, ms(16), ms(17.5)},
        // No vsync (the window surface, a virtual X server): one period apart.
        Case{"VsyncReturnsAtOnce", {60, 0, 0}, false, kExact, ms(1), 0, 59, 61, ms(16), ms(17.5)},
        Case{"SleepOvershoots2Ms", {60, 0, 0}, false, kOvershooting, ms(1), 0, 59, 61, ms(14), ms(19.5)},
        Case{"SleepOvershoots2MsVsyncHolds", {60, 0, 0}, true, kOvershooting, ms(1), 0, 59, 61, ms(16), ms(17.5)},
        // A half-second stall: the frame after it goes at once, then frames
        // come one period apart again, with no burst to catch up.
        Case{"LongStall", {60, 0, 0}, false, kExact, ms(1), 500 * kMillisecond, 59, 61, ms(1), ms(17.5)},
        Case{"LongStallVsyncHolds", {60, 0, 0}, true, kExact, ms(1), 500 * kMillisecond, 59, 61, ms(16), ms(17.5)},
        // The display changes its rate and the port tells the pacing.
        Case{"RateChange60To75", {60, 75, 0}, false, kExact, ms(1), 0, 74, 76, ms(13), ms(14)},
        // At 144 Hz a step stays for two refreshes: 72 steps a second.
        Case{"RateChange60To144VsyncHolds", {60, 144, 0}, true, kExact, ms(1), 0, 71, 73, ms(13.5), ms(14.5)},
        Case{"RateChange60To144", {60, 144, 0}, false, kExact, ms(1), 0, 71, 73, ms(13.5), ms(14.5)},
        Case{"RateChange144To240VsyncHolds", {144, 240, 0}, true, kExact, ms(1), 0, 59, 61, ms(16.5), ms(17)},
        Case{"RateChange144To60VsyncHolds", {144, 60, 0}, true, kExact, ms(1), 0, 59, 61, ms(16), ms(17.5)}),
    caseName);

class VerticalBlankLoop : public testing::TestWithParam<Case> {};

// DirectDraw's exclusive 512 x 384 mode: a step per refresh of that mode.
TEST_P(VerticalBlankLoop, ShowsAFramePerRefreshWithoutBurstsOrSpinning) {
  expectShown(GetParam(), runVerticalBlankLoop(GetParam(), StepPace::everyRefresh));
}

INSTANTIATE_TEST_SUITE_P(
    Win32, VerticalBlankLoop,
    testing::Values(
        // The wait holds (a real display): the loop never sleeps.
        Case{"Steady60HzWaitHolds", {60, 0, 0}, true, kWindowsTicks, ms(1), 0, 59, 61, ms(16), ms(17.5)},
        Case{"WaitHoldsOnADisplayFasterThanReported",
             {60, 0, 55000},
             true,
             kWindowsTicks,
             ms(1),
             0,
             60,
             61,
             ms(16),
             ms(17)},
        Case{"WaitHoldsFramesLongerThanARefresh", {60, 0, 0}, true, kWindowsTicks, ms(20), 0, 29, 31, ms(33), ms(34)},
        // The wait returns at once (Wine): the sleep keeps the display's rate,
        // on a millisecond timer (Wine's, and Windows' after timeBeginPeriod)...
        Case{"WaitReturnsAtOnceExactSleep", {60, 0, 0}, false, kExact, ms(1), 0, 59, 61, ms(15.5), ms(17.5)},
        Case{"WaitReturnsAtOnceMillisecondTicks",
             {60, 0, 0},
             false,
             kMillisecondTicks,
             ms(1),
             0,
             59,
             61,
             ms(15),
             ms(18.5)},
        // ...and on average on Windows' default 15.6 ms tick, whole ticks
        // apart: a sleep of the rest of a refresh from the latest frame on
        // would lose a tick every frame here, 32 frames a second.
        Case{"WaitReturnsAtOnceWindowsTicks",
             {60, 0, 0},
             false,
             kWindowsTicks,
             ms(1),
             0,
             59,
             61,
             ms(1),
             2 * kTick + ms(0.5)},
        Case{
            "WaitReturnsAtOnceSleepOvershoots", {60, 0, 0}, false, kOvershooting, ms(1), 0, 59, 61, ms(14.5), ms(19.5)},
        Case{"LongStall", {60, 0, 0}, false, kMillisecondTicks, ms(1), 500 * kMillisecond, 59, 61, ms(15), ms(18.5)},
        Case{
            "LongStallWaitHolds", {60, 0, 0}, true, kWindowsTicks, ms(1), 500 * kMillisecond, 59, 61, ms(16), ms(17.5)},
        Case{"RateChange60To75", {60, 75, 0}, false, kMillisecondTicks, ms(1), 0, 74, 76, ms(12), ms(15)},
        Case{"RateChange60To75WaitHolds", {60, 75, 0}, true, kWindowsTicks, ms(1), 0, 74, 76, ms(13), ms(14)}),
    caseName);

// The frame scaled by GDI on a desktop at any rate: about 60 steps a second.
class ScaledVerticalBlankLoop : public testing::TestWithParam<Case> {};

TEST_P(ScaledVerticalBlankLoop, StepsAboutSixtyTimesASecondEvenlySpaced) {
  expectShown(GetParam(), runVerticalBlankLoop(GetParam(), StepPace::aboutSixtyASecond));
}

INSTANTIATE_TEST_SUITE_P(
    Win32Gdi, ScaledVerticalBlankLoop,
    testing::Values(
        Case{"Steady60HzWaitHolds", {60, 0, 0}, true, kWindowsTicks, ms(1), 0, 59, 61, ms(16), ms(17.5)},
        // Two vertical blanks a step at 144 Hz, three at 165 Hz.
        Case{"Steady144HzWaitHolds", {144, 0, 0}, true, kWindowsTicks, ms(1), 0, 71, 73, ms(13.5), ms(14.5)},
        Case{"Steady165HzWaitHolds", {165, 0, 0}, true, kWindowsTicks, ms(1), 0, 54, 56, ms(18), ms(18.5)},
        // A frame that takes longer than a refresh still shows at the step's
        // refresh, not one later.
        Case{"Steady144HzWaitHoldsSlowFrames", {144, 0, 0}, true, kWindowsTicks, ms(9), 0, 71, 73, ms(13.5), ms(14.5)},
        Case{"Steady240HzWaitHoldsSlowFrames", {240, 0, 0}, true, kWindowsTicks, ms(9), 0, 59, 61, ms(16.5), ms(17)},
        // Wine: the wait returns at once and the sleep sets the pace.
        Case{"Steady144HzWaitReturnsAtOnce", {144, 0, 0}, false, kMillisecondTicks, ms(1), 0, 71, 73, ms(13), ms(15)},
        Case{"RateChange60To120WaitHolds", {60, 120, 0}, true, kWindowsTicks, ms(1), 0, 59, 61, ms(16.5), ms(17)},
        Case{"RateChange144To60WaitHolds", {144, 60, 0}, true, kWindowsTicks, ms(1), 0, 59, 61, ms(16), ms(17.5)}),
    caseName);

// The Linux loop at every common rate, with vsync holding and without: the
// steps come rate / refreshesPerStep times a second, evenly spaced. 0 is a
// rate the display does not tell, which counts as 60 Hz.
std::vector<Case> casesAtEveryRate() {
  struct Rate {
    const char* name;
    int reported;
    Nanoseconds fasterBy;  // negative: slower than reported (59.94 Hz reported as 60)
    double stepsPerSecond;
  } rates[] = {{"50Hz", 50, 0, 50},
               {"59_94HzAs60", 60, -16683, 59.94},
               {"60Hz", 60, 0, 60},
               {"75Hz", 75, 0, 75},
               {"90Hz", 90, 0, 45},
               {"100Hz", 100, 0, 50},
               {"119_88HzAs120", 120, -8342, 59.94},
               {"120Hz", 120, 0, 60},
               {"144Hz", 144, 0, 72},
               {"165Hz", 165, 0, 55},
               {"240Hz", 240, 0, 60},
               {"360Hz", 360, 0, 60},
               {"Unknown", 0, 0, 60}};
  static std::vector<std::string> names;
  std::vector<Case> cases;
  for (const Rate& r : rates) {
    for (bool vsync : {true, false}) {
      // A display that does not tell its rate refreshes at 60 Hz here.
      Display display{r.reported == 0 ? 60 : r.reported, 0, r.fasterBy, r.reported == 0};
      Nanoseconds step = static_cast<Nanoseconds>(kSecond / r.stepsPerSecond);
      names.push_back(std::string(r.name) + (vsync ? "VsyncHolds" : "NoVsync"));
      Case c{names.back().c_str(),
             display,
             vsync,
             kExact,
             ms(1),
             0,
             static_cast<int>(std::floor(r.stepsPerSecond - 1)),
             static_cast<int>(std::ceil(r.stepsPerSecond + 1)),
             step - ms(0.5),
             step + ms(0.5)};
      cases.push_back(c);
    }
  }
  // The names stay where the cases point.
  for (size_t i = 0; i < cases.size(); ++i) cases[i].name = names[i].c_str();
  return cases;
}

class LoopAtEveryRate : public testing::TestWithParam<Case> {};

TEST_P(LoopAtEveryRate, StepsAboutSixtyTimesASecondEvenlySpaced) {
  expectShown(GetParam(), runPresentationPacedLoop(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Linux, LoopAtEveryRate, testing::ValuesIn(casesAtEveryRate()), caseName);

TEST(Pacing, RefreshPeriodTakesPlausibleRatesAndSixtyForTheRest) {
  struct Rate {
    int hz;
    Nanoseconds period;
  } rates[] = {{60, 16666666}, {75, 13333333}, {144, 6944444}, {24, 41666666},  {500, 2000000},
               {0, 16666666},  {1, 16666666},  {23, 16666666}, {501, 16666666}, {-60, 16666666}};
  for (Rate r : rates) EXPECT_EQ(refreshPeriod(r.hz), r.period) << r.hz << " Hz";
}

TEST(Pacing, StepsAboutSixtyTimesASecondAtAnyRefreshRate) {
  struct Rate {
    double hz;
    int refreshesPerStep;  // steps a second: hz / refreshesPerStep
  } rates[] = {{50, 1},
               {59.94, 1},
               {60, 1},
               {75, 1},
               {89.9, 1},
               {90, 2},
               {100, 2},
               {119.88, 2},
               {120, 2},
               {144, 2},
               {165, 3},
               {240, 4},
               {360, 6},
               {500, 8},
               {24, 1},
               // Unknown or impossible rates count as 60 Hz.
               {0, 1},
               {-120, 1},
               {23, 1},
               {501, 1},
               {1e300, 1},
               {std::numeric_limits<double>::quiet_NaN(), 1},
               {std::numeric_limits<double>::infinity(), 1}};
  for (Rate r : rates) EXPECT_EQ(refreshesPerStep(r.hz), r.refreshesPerStep) << r.hz << " Hz";
}

TEST(Pacing, SleepsLastAtLeastTheTimeAskedInWholeMilliseconds) {
  struct Sleep {
    Nanoseconds asked;
    uint32_t milliseconds;
  } sleeps[] = {
      {0, 0}, {-5, 0}, {1, 1}, {kMillisecond, 1}, {kMillisecond + 1, 2}, {ms(15.67), 16}, {5 * kSecond, 1000}};
  for (Sleep s : sleeps) EXPECT_EQ(millisecondsToSleep(s.asked), s.milliseconds) << s.asked << " ns";
}

TEST(Pacing, CountsBecomeNanosecondsForAnyUptime) {
  struct Count {
    int64_t count, perSecond;
    Nanoseconds expected;
  } counts[] = {
      {10000000, 10000000, kSecond},
      {15, 10, 1500000000},
      {3579545, 3579545, kSecond},
      // A year at a 3 GHz count, where count * 10^9 would overflow.
      {int64_t{3000000000} * 86400 * 365, 3000000000, int64_t{86400} * 365 * kSecond},
      {int64_t{3000000000} * 86400 * 365 + 1500000000, 3000000000, int64_t{86400} * 365 * kSecond + kSecond / 2}};
  for (Count c : counts) EXPECT_EQ(countToNanoseconds(c.count, c.perSecond), c.expected) << c.count;
}

// The clock of a host that the refreshes call: the pacer never sleeps on it.
struct StillClock final : FrameClock {
  Nanoseconds now() override { return 0; }
  void sleepUntil(Nanoseconds) override { ADD_FAILURE() << "a host called at each refresh slept"; }
};

// A host called at each refresh (a browser's animation frames, a
// compositor's frame callbacks) that does not say its rate: the pacer
// measures it from the calls and shows a step at every k-th refresh.
struct RefreshCase {
  const char* name;
  double hz;
  Nanoseconds jitter;  // each call comes up to this much late, by turns
  double stepsPerSecond;
};

class RefreshDrivenPacer : public testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshDrivenPacer, ShowsAStepAtEveryKthRefresh) {
  const RefreshCase& c = GetParam();
  StillClock clock;
  Pacer pacer(clock, StepPace::aboutSixtyASecond, 0);
  Nanoseconds period = static_cast<Nanoseconds>(kSecond / c.hz);
  int steps = 0;
  std::vector<int> gaps;  // refreshes between steps, once measured
  int sinceStep = 0;
  for (int i = 0; i < static_cast<int>(c.hz * 12); ++i) {
    Nanoseconds time = i * period + (i % 3 == 1 ? c.jitter : 0);
    bool step = pacer.refreshShowsStep(time);
    sinceStep += 1;
    if (!step) continue;
    if (time >= kMeasureFrom) {
      steps += 1;
      gaps.push_back(sinceStep);
    }
    sinceStep = 0;
  }
  EXPECT_NEAR(steps / 10.0, c.stepsPerSecond, 1.0);
  // Evenly: every gap the same once the rate is known.
  for (size_t i = 1; i < gaps.size(); ++i) EXPECT_EQ(gaps[i], gaps[0]) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(Web, RefreshDrivenPacer,
                         testing::Values(RefreshCase{"60Hz", 60, 0, 60}, RefreshCase{"75Hz", 75, 0, 75},
                                         RefreshCase{"120Hz", 120, 0, 60}, RefreshCase{"144Hz", 144, 0, 72},
                                         RefreshCase{"240Hz", 240, 0, 60}, RefreshCase{"144HzJittery", 144, ms(1), 72},
                                         // On the boundary the choice is made once and kept.
                                         RefreshCase{"90Hz", 90, ms(0.2), 45}),
                         [](const testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

// A long gap (a hidden page) measures nothing and is followed by one step,
// not a burst; a rate the display tells is taken without measuring.
TEST(RefreshDrivenPacer, AfterALongGapOneStepAndTheRateKept) {
  StillClock clock;
  Pacer pacer(clock, StepPace::aboutSixtyASecond, 0);
  Nanoseconds period = kSecond / 144;
  Nanoseconds time = 0;
  for (int i = 0; i < 144; ++i, time += period) pacer.refreshShowsStep(time);
  EXPECT_EQ(pacer.refreshesPerStep(), 2);
  time += 30 * kSecond;
  int steps = 0;
  for (int i = 0; i < 4; ++i, time += period) steps += pacer.refreshShowsStep(time) ? 1 : 0;
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(pacer.refreshesPerStep(), 2);

  Pacer told(clock, StepPace::aboutSixtyASecond, 240);
  EXPECT_EQ(told.refreshesPerStep(), 4);
  steps = 0;
  // Calls at 60 Hz do not move a rate the display told.
  for (int i = 0; i < 120; ++i) steps += told.refreshShowsStep(i * (kSecond / 60)) ? 1 : 0;
  EXPECT_EQ(steps, 30);
  told.changeRefreshRate(60);
  EXPECT_EQ(told.refreshesPerStep(), 1);
}

// In the exclusive mode every refresh shows a step, whatever the rate.
TEST(RefreshDrivenPacer, EveryRefreshInTheExclusiveMode) {
  StillClock clock;
  Pacer pacer(clock, StepPace::everyRefresh, 0);
  int steps = 0;
  for (int i = 0; i < 240 * 2; ++i) steps += pacer.refreshShowsStep(i * (kSecond / 240)) ? 1 : 0;
  EXPECT_EQ(steps, 480);
}

}  // namespace
