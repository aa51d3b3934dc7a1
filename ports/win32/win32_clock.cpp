#include "ports/win32/win32_clock.h"

#include <mmsystem.h>

void Win32Clock::start(IDirectDraw* directDrawToWaitOn) {
  directDraw = directDrawToWaitOn;
  if (!timerPeriodSet) timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void Win32Clock::stop() {
  directDraw = nullptr;
  if (timerPeriodSet) timeEndPeriod(1);
  timerPeriodSet = false;
}

Nanoseconds Win32Clock::now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return countToNanoseconds(count.QuadPart, frequency.QuadPart);
}

void Win32Clock::sleepUntil(Nanoseconds time) {
  if (uint32_t milliseconds = millisecondsToSleep(time - now())) Sleep(milliseconds);
}

// Its result is not looked at: where it returns at once (Wine, some
// drivers) the pacer sleeps out the refresh itself.
void Win32Clock::waitForRefresh() {
  if (directDraw != nullptr) directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}
