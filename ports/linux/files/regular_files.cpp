// Opening a named file on Linux without blocking and without taking what is
// not a regular file. The name is looked at first, so that a device is never
// opened at all; the descriptor is looked at again, since the name may have
// changed in between.
#include "ports/files/regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string refusalOfStatus(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return "it is a directory";
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  return {};
}

}  // namespace

int openRegularFile(const char* path, std::string& failure) {
  failure.clear();
  struct stat status;
  if (::stat(path, &status) != 0) {
    failure = std::strerror(errno);
    return -1;
  }
  failure = refusalOfStatus(status);
  if (!failure.empty()) return -1;
  // O_NONBLOCK: a named pipe put there meanwhile opens at once, to be
  // refused below. It does not matter to the reads of a regular file.
  int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    failure = std::strerror(errno);
    return -1;
  }
  if (::fstat(descriptor, &status) != 0) {
    failure = std::strerror(errno);
  } else {
    failure = refusalOfStatus(status);
  }
  if (failure.empty()) return descriptor;
  ::close(descriptor);
  return -1;
}

bool readRegularFile(const char* path, size_t most, std::vector<uint8_t>& bytes, std::string& failure) {
  bytes.clear();
  int descriptor = openRegularFile(path, failure);
  if (descriptor < 0) return false;
  bytes.resize(most);
  size_t count = 0;
  while (count < most) {
    ssize_t got = ::read(descriptor, bytes.data() + count, most - count);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = std::strerror(errno);
    if (got <= 0) break;
    count += static_cast<size_t>(got);
  }
  ::close(descriptor);
  bytes.resize(failure.empty() ? count : 0);
  return failure.empty();
}
