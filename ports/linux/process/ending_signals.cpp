#include "ports/linux/process/ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

// Program-wide because a signal handler can reach nothing else: the flag,
// and a pipe that the handler writes a byte into, which poll can wait for.
struct EndingSignals {
  volatile std::sig_atomic_t arrived;
  int pipe[2];
};
EndingSignals endingSignals = {0, {-1, -1}};

void noteEndingSignal(int) {
  int savedErrno = errno;
  endingSignals.arrived = 1;
  // Non-blocking: once the pipe is full, further signals add nothing to it.
  if (endingSignals.pipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = ::write(endingSignals.pipe[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

void catchEndingSignals() {
  if (::pipe2(endingSignals.pipe, O_NONBLOCK | O_CLOEXEC) != 0) endingSignals.pipe[0] = endingSignals.pipe[1] = -1;
  // Without SA_RESTART, so that a wait in progress returns at once.
  struct sigaction action {};
  action.sa_handler = noteEndingSignal;
  sigemptyset(&action.sa_mask);
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(signal, &action, nullptr);
    sigaddset(&ending, signal);
  }
  // A program that starts kelvo may have them blocked (to hold a signal
  // until the handlers are in place): one held comes now.
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool endingSignalArrived() { return endingSignals.arrived != 0; }

int endingSignalDescriptor() { return endingSignals.pipe[0]; }
