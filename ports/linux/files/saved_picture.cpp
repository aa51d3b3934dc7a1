#include "ports/linux/files/saved_picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ports/files/regular_files.h"
#include "ports/linux/files/safe_saving.h"

SavedPicture readSavedPicture(const std::string& directory) {
  if (directory.empty()) return {};
  std::string file = directory + "/" + kSavedPictureFileName;
  struct stat status;
  if (::lstat(file.c_str(), &status) != 0 && errno == ENOENT) return {};
  std::vector<uint8_t> bytes;
  std::string failure;
  // One byte more than a path may have tells a longer file.
  if (!readRegularFile(file.c_str(), kMostSavedPicturePathBytes + 1, bytes, failure))
    return {{}, file + ": " + failure};
  if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
  if (bytes.size() > kMostSavedPicturePathBytes)
    return {{}, file + ": longer than " + std::to_string(kMostSavedPicturePathBytes) + " bytes"};
  if (bytes.empty() || std::memchr(bytes.data(), '\0', bytes.size()) != nullptr)
    return {{}, file + ": it names no file"};
  return {std::string(bytes.begin(), bytes.end()), {}};
}

bool saveSavedPicture(const std::string& directory, const std::string& path) {
  if (directory.empty()) return false;
  std::string file = directory + "/" + kSavedPictureFileName;
  if (path.empty()) return ::unlink(file.c_str()) == 0 || errno == ENOENT;
  return replaceFileSafely(file, reinterpret_cast<const uint8_t*>(path.data()), path.size());
}
