// The user's picture decoded in a short-lived child process. Image decoders
// are large and their inputs hostile: a file that makes one crash, loop,
// or allocate without end must cost the saver one line and the built-in
// picture, never the run. The child keeps the image file and a pipe back and
// nothing else, limits itself (address space, processor time, no core file,
// no file written, and where the kernel has it a seccomp filter that leaves
// it only to compute, read, write what it holds and end), decodes, and
// writes back the 512 x 384 pixels or a reason. The parent waits no longer
// than the deadline or until cancel turns readable, then ends the child if
// need be and always reaps it.
#include <fcntl.h>
#include <glib.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ports/files/regular_files.h"
#include "ports/linux/user_picture/user_picture.h"
#include "screen/picture_limits.h"

namespace {

// What the child writes back: a header, then as many bytes as it says.
struct ResultHeader {
  uint32_t kind;
  uint32_t length;
};
constexpr uint32_t kPictureResult = 1;  // kFrameBytes of pixels
constexpr uint32_t kFailureResult = 2;  // the reason's text
constexpr uint32_t kMostReasonBytes = 1024;

// Where the child keeps what it is given.
constexpr int kImageDescriptor = 3;
constexpr int kResultDescriptor = 4;

// ---- the child ----

void writeAll(int descriptor, const void* data, size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t written = ::write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

void closeDescriptorsFrom(int first) {
#if defined(SYS_close_range)
  if (::syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0U) == 0) return;
#endif
  rlimit open{};
  ::getrlimit(RLIMIT_NOFILE, &open);
  rlim_t last = open.rlim_cur == RLIM_INFINITY || open.rlim_cur > 65536 ? 65536 : open.rlim_cur;
  for (rlim_t descriptor = static_cast<rlim_t>(first); descriptor < last; ++descriptor)
    ::close(static_cast<int>(descriptor));
}

// The image file and the pipe at fixed numbers, the standard three on
// /dev/null (what a library prints goes nowhere), nothing else.
void keepOnly(int image, int result) {
  image = ::fcntl(image, F_DUPFD, kResultDescriptor + 1);
  result = ::fcntl(result, F_DUPFD, kResultDescriptor + 1);
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int standard : {0, 1, 2}) {
    if (null >= 0) {
      ::dup2(null, standard);
    } else {
      ::close(standard);
    }
  }
  ::dup2(image, kImageDescriptor);
  ::dup2(result, kResultDescriptor);
  closeDescriptorsFrom(kResultDescriptor + 1);
}

// Lowers a limit to want (soft) and most (hard), never above the hard limit
// the process already has.
void limit(int resource, rlim_t want, rlim_t most) {
  rlimit current{};
  if (::getrlimit(resource, &current) != 0) return;
  rlimit lowered{want, most};
  if (current.rlim_max != RLIM_INFINITY) {
    if (lowered.rlim_max > current.rlim_max) lowered.rlim_max = current.rlim_max;
    if (lowered.rlim_cur > lowered.rlim_max) lowered.rlim_cur = lowered.rlim_max;
  }
  ::setrlimit(resource, &lowered);
}

// The address space the process maps now: its libraries, and under a
// sanitizer the shadow memory, which the decoder's budget comes on top of.
rlim_t mappedBytes() {
  int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm < 0) return 0;
  char text[64] = {};
  ssize_t length = ::read(statm, text, sizeof text - 1);
  ::close(statm);
  if (length <= 0) return 0;
  return static_cast<rlim_t>(std::strtoull(text, nullptr, 10)) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

void limitResources() {
  limit(RLIMIT_CORE, 0, 0);
  limit(RLIMIT_FSIZE, 0, 0);
  // Past the soft limit SIGXCPU ends the child, past the hard one SIGKILL.
  limit(RLIMIT_CPU, kUserPictureSeconds, kUserPictureSeconds + 1);
  rlim_t space = mappedBytes() + static_cast<rlim_t>(kUserPictureAddressSpace);
  limit(RLIMIT_AS, space, space);
}

// The system calls that decoding, writing the result and ending need; any
// other (opening a file, starting a program, a socket, a signal to another
// process) fails with EPERM. No filter where the kernel or the processor is
// not one this knows.
void forbidAllButDecoding() {
#if defined(__x86_64__)
  constexpr uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
  constexpr uint32_t kArchitecture = AUDIT_ARCH_I386;
#else
  return;
#endif
  // clang-format off
  static const long kAllowed[] = {
      SYS_read, SYS_write, SYS_writev, SYS_close, SYS_lseek, SYS_pread64, SYS_fcntl,
      SYS_mmap, SYS_munmap, SYS_mremap, SYS_mprotect, SYS_brk, SYS_madvise, SYS_futex,
      SYS_rt_sigreturn, SYS_rt_sigprocmask, SYS_rt_sigaction, SYS_sigaltstack,
      SYS_getpid, SYS_gettid, SYS_clock_gettime, SYS_getrandom, SYS_sched_yield, SYS_exit, SYS_exit_group,
#if defined(SYS_fstat)
      SYS_fstat,
#endif
#if defined(SYS_newfstatat)
      SYS_newfstatat,
#endif
#if defined(SYS_statx)
      SYS_statx,
#endif
#if defined(SYS_mmap2)
      SYS_mmap2, SYS_fstat64, SYS__llseek, SYS_fcntl64,
#endif
  };
  // clang-format on
  constexpr size_t kAllowedCount = sizeof kAllowed / sizeof kAllowed[0];
  sock_filter program[4 + 2 * kAllowedCount + 1];
  size_t n = 0;
  program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0);
  program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
  program[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  for (long call : kAllowed) {
    program[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1);
    program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  }
  program[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA));
  sock_fprog filter{static_cast<unsigned short>(n), program};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter);
}

// GLib's and GdkPixbuf's own messages would reach no one (standard error is
// /dev/null) and must not fail the decode either.
GLogWriterOutput dropLogMessage(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }

[[noreturn]] void runChild(int image, int result, pid_t parent) {
  // Goes when the parent goes, however it ends.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXCPU}) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  keepOnly(image, result);
  limitResources();
  g_log_set_writer_func(dropLogMessage, nullptr, nullptr);

  std::vector<Pixel> picture;
  std::string failure = decodeUserPicture(kImageDescriptor, picture, forbidAllButDecoding);
  if (failure.empty()) {
    ResultHeader header{kPictureResult, static_cast<uint32_t>(kFrameBytes)};
    writeAll(kResultDescriptor, &header, sizeof header);
    writeAll(kResultDescriptor, picture.data(), kFrameBytes);
  } else {
    if (failure.size() > kMostReasonBytes) failure.resize(kMostReasonBytes);
    ResultHeader header{kFailureResult, static_cast<uint32_t>(failure.size())};
    writeAll(kResultDescriptor, &header, sizeof header);
    writeAll(kResultDescriptor, failure.data(), failure.size());
  }
  // Not exit: nothing of the parent's (atexit, a leak check) runs here.
  ::_exit(0);
}

// ---- the parent ----

enum class Wait : uint8_t { received, ended, deadline, cancelled };

int64_t millisecondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// What came through the pipe.
struct Received {
  ResultHeader header{};
  size_t headerBytes = 0;
  std::vector<Pixel> picture;
  std::string reason;
  size_t payloadBytes = 0;

  // Where the next bytes go, and how many are still wanted; 0 when the
  // whole result is in, or a header announced something unknown.
  char* next(size_t& wanted) {
    if (headerBytes < sizeof header) {
      wanted = sizeof header - headerBytes;
      return reinterpret_cast<char*>(&header) + headerBytes;
    }
    if (header.kind == kPictureResult && header.length == static_cast<uint32_t>(kFrameBytes)) {
      picture.resize(kCellCount);
      wanted = kFrameBytes - payloadBytes;
      return reinterpret_cast<char*>(picture.data()) + payloadBytes;
    }
    if (header.kind == kFailureResult && header.length <= kMostReasonBytes) {
      reason.resize(header.length);
      wanted = header.length - payloadBytes;
      return reason.data() + payloadBytes;
    }
    wanted = 0;
    return nullptr;
  }
  void took(size_t count) {
    if (headerBytes < sizeof header) {
      headerBytes += count;
    } else {
      payloadBytes += count;
    }
  }
  bool complete() {
    size_t wanted = 0;
    return headerBytes == sizeof header && next(wanted) != nullptr && wanted == 0;
  }
};

Wait receive(int pipe, int cancel, Received& received) {
  int64_t deadline = millisecondsNow() + int64_t{kUserPictureSeconds} * 1000;
  for (;;) {
    if (received.complete()) return Wait::received;
    int64_t left = deadline - millisecondsNow();
    if (left <= 0) return Wait::deadline;
    pollfd sources[2] = {{pipe, POLLIN, 0}, {cancel, POLLIN, 0}};
    int ready = ::poll(sources, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return Wait::ended;
    if (ready <= 0) continue;
    if (sources[1].revents != 0) return Wait::cancelled;
    if (sources[0].revents == 0) continue;
    size_t wanted = 0;
    char* into = received.next(wanted);
    if (into == nullptr) return Wait::ended;
    ssize_t got = ::read(pipe, into, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Wait::ended;
    received.took(static_cast<size_t>(got));
  }
}

std::string seconds(int count) { return std::to_string(count) + " s"; }

// Why a child that sent no whole result ended as it did.
std::string failureOfChild(int status) {
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    if (signal == SIGXCPU || signal == SIGKILL)
      return "decoding takes more than " + seconds(kUserPictureSeconds) + " of processor time";
    const char* name = ::strsignal(signal);
    return "the decoder failed (" + std::string(name != nullptr ? name : "signal " + std::to_string(signal)) + ")";
  }
  return "the decoder ended without a picture";
}

std::string decodeInChild(int image, std::vector<Pixel>& picture, int cancel, bool& cancelled) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::string("cannot start the decoder: ") + std::strerror(errno);
  pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child == 0) runChild(image, pipe[1], parent);
  int forkErrno = errno;
  ::close(pipe[1]);
  if (child < 0) {
    ::close(pipe[0]);
    return std::string("cannot start the decoder: ") + std::strerror(forkErrno);
  }
  Received received;
  Wait wait = receive(pipe[0], cancel, received);
  ::close(pipe[0]);
  if (wait != Wait::received) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  switch (wait) {
    case Wait::received:
      if (received.header.kind == kFailureResult) return received.reason;
      picture = std::move(received.picture);
      return {};
    case Wait::cancelled: cancelled = true; return "cancelled";
    case Wait::deadline: return "decoding takes more than " + seconds(kUserPictureSeconds);
    case Wait::ended: break;
  }
  return failureOfChild(status);
}

}  // namespace

bool loadUserPicture(const char* path, std::vector<Pixel>& picture, std::string& reason, int cancel) {
  picture.clear();
  reason.clear();
  std::string failure;
  bool cancelled = false;
  int image = openRegularFile(path, failure);
  if (image >= 0) {
    failure = decodeInChild(image, picture, cancel, cancelled);
    ::close(image);
  }
  if (failure.empty()) return true;
  picture.clear();
  if (!cancelled) reason = userPictureRefusal(path, failure);
  return false;
}
