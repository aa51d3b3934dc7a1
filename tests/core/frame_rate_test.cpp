// What kelvo --fps reports: the line for a second's counts, its timing, and
// the count that starts afresh after each line.
#include "run/frame_rate.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

constexpr Nanoseconds kStart = 5 * kSecond;

TEST(FrameRate, ReportsEachSecondsStepsPresentsAndProcessorTimePerStep) {
  struct Second {
    const char* name;
    int steps, presents;
    Nanoseconds processorTimePerStep;
    Nanoseconds passed;  // when the line is asked for
    const char* line;
  } seconds[] = {
      {"144 Hz, a step every second refresh", 72, 72, 210000, kSecond,
       "kelvo: 72.0 steps/s, 72.0 presents/s, 0.21 ms/step\n"},
      {"60 Hz", 60, 60, 1234567, kSecond, "kelvo: 60.0 steps/s, 60.0 presents/s, 1.23 ms/step\n"},
      // The line comes at the first frame after the second: counted per
      // second of what passed.
      {"asked late", 61, 61, 500000, kSecond + kSecond / 60, "kelvo: 60.0 steps/s, 60.0 presents/s, 0.50 ms/step\n"},
      {"presentations dropped", 60, 0, 300000, kSecond, "kelvo: 60.0 steps/s, 0.0 presents/s, 0.30 ms/step\n"},
      {"a second without steps", 0, 0, 0, kSecond, "kelvo: 0.0 steps/s, 0.0 presents/s, 0.00 ms/step\n"},
      {"a stalled second", 1, 1, 2 * kSecond, 5 * kSecond, "kelvo: 0.2 steps/s, 0.2 presents/s, 2000.00 ms/step\n"},
      {"the most a count holds", INT_MAX, INT_MAX, kSecond, kSecond,
       "kelvo: 2147483647.0 steps/s, 2147483647.0 presents/s, 1000.00 ms/step\n"},
  };
  for (const Second& s : seconds) {
    FrameRateCount count = startFrameRateCount(kStart);
    // The steps' total, not each one, matters; the last step carries the rest.
    for (int i = 0; i < s.steps && i < 1000; ++i) countStep(count, s.processorTimePerStep);
    for (int i = 0; i < s.presents && i < 1000; ++i) countPresent(count);
    if (s.steps > 1000) {
      count.steps = s.steps;
      count.presents = s.presents;
      count.stepProcessorTime = static_cast<Nanoseconds>(s.steps) * s.processorTimePerStep;
    }
    char line[kFrameRateLineSize];
    ASSERT_TRUE(frameRateLine(count, kStart + s.passed, line)) << s.name;
    EXPECT_EQ(std::string(line), s.line) << s.name;
  }
}

TEST(FrameRate, ReportsOnlyOnceASecondHasPassedThenCountsTheNextAfresh) {
  FrameRateCount count = startFrameRateCount(kStart);
  char line[kFrameRateLineSize];
  for (int i = 0; i < 30; ++i) {
    countStep(count, 100000);
    countPresent(count);
  }
  EXPECT_FALSE(frameRateLine(count, kStart + kSecond - 1, line));
  EXPECT_FALSE(frameRateLine(count, kStart, line));
  countStep(count, 400000);
  countPresent(count);
  ASSERT_TRUE(frameRateLine(count, kStart + kSecond, line));
  EXPECT_STREQ(line, "kelvo: 31.0 steps/s, 31.0 presents/s, 0.11 ms/step\n");
  // The next second: only its own frames.
  EXPECT_FALSE(frameRateLine(count, kStart + kSecond + kSecond / 2, line));
  countStep(count, 200000);
  ASSERT_TRUE(frameRateLine(count, kStart + 2 * kSecond, line));
  EXPECT_STREQ(line, "kelvo: 1.0 steps/s, 0.0 presents/s, 0.20 ms/step\n");
}

TEST(FrameRate, AProcessorClockThatGoesBackCountsNoTime) {
  FrameRateCount count = startFrameRateCount(0);
  countStep(count, -5 * kMillisecond);
  countStep(count, 2 * kMillisecond);
  char line[kFrameRateLineSize];
  ASSERT_TRUE(frameRateLine(count, kSecond, line));
  EXPECT_STREQ(line, "kelvo: 2.0 steps/s, 0.0 presents/s, 1.00 ms/step\n");
}

}  // namespace
