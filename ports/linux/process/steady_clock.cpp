#include "ports/linux/process/steady_clock.h"

#include <poll.h>
#include <time.h>

#include "ports/linux/process/ending_signals.h"

namespace {

Nanoseconds readClock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<Nanoseconds>(now.tv_sec) * kSecond + now.tv_nsec;
}

}  // namespace

Nanoseconds SteadyClock::now() { return readClock(CLOCK_MONOTONIC); }

void SteadyClock::sleepUntil(Nanoseconds time) {
  // A signal that comes before the wait leaves the pipe readable, so it is
  // never missed; one during the wait wakes it.
  pollfd ending{endingSignalDescriptor(), POLLIN, 0};
  for (Nanoseconds left = time - now(); left > 0 && !endingSignalArrived(); left = time - now()) {
    timespec timeout{static_cast<time_t>(left / kSecond), static_cast<long>(left % kSecond)};
    if (ppoll(&ending, ending.fd >= 0 ? 1 : 0, &timeout, nullptr) > 0) break;
  }
}

Nanoseconds threadProcessorTime() { return readClock(CLOCK_THREAD_CPUTIME_ID); }
