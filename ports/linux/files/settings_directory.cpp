// kelvo.ini has a folder of its own in the per-user configuration directory,
// $XDG_CONFIG_HOME/kelvo (else ~/.config/kelvo). Earlier versions kept it in
// the configuration directory itself: a file there is still read while the
// folder holds none, and saving always writes the folder.
#include "ports/files/settings_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "ports/linux/files/safe_saving.h"
#include "settings/settings.h"

namespace {

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// $XDG_CONFIG_HOME, which must be an absolute path to count, else
// ~/.config; empty without either.
std::string configurationDirectory() {
  const char* configHome = environment("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') return configHome;
  const char* home = environment("HOME");
  if (home != nullptr) return std::string(home) + "/.config";
  return {};
}

// Where saving writes: the override, else the folder of our own.
std::string savingDirectory() {
  if (const char* override = environment("KELVO_SETTINGS_DIR")) return override;
  std::string configuration = configurationDirectory();
  return configuration.empty() ? configuration : configuration + "/kelvo";
}

bool holdsSettingsFile(const std::string& directory) {
  struct stat status;
  return ::stat((directory + "/" + kSettingsFileName).c_str(), &status) == 0;
}

// Private to the user, as configuration directories are. Only this one
// folder: a missing parent makes it fail rather than a chain of folders
// spring up wherever a variable points.
void makeDirectory(const std::string& directory) { ::mkdir(directory.c_str(), 0700); }

bool writeAll(int descriptor, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = ::write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::string findSettingsDirectory() {
  std::string directory = savingDirectory();
  if (environment("KELVO_SETTINGS_DIR") != nullptr || directory.empty() || holdsSettingsFile(directory))
    return directory;
  std::string earlier = configurationDirectory();
  return holdsSettingsFile(earlier) ? earlier : directory;
}

std::string makeSettingsDirectory() {
  std::string directory = savingDirectory();
  if (directory.empty()) return directory;
  // The configuration directory itself may be missing in a fresh home: it is
  // made as the base directory specification asks, then our folder in it.
  if (environment("KELVO_SETTINGS_DIR") == nullptr) makeDirectory(configurationDirectory());
  makeDirectory(directory);
  return directory;
}

bool replaceFileSafely(const std::string& path, const uint8_t* bytes, size_t count) {
  // A name no other file has (O_EXCL), so a link or a file planted under a
  // fixed name is neither followed nor overwritten, and a save that broke
  // off earlier stands in no later one's way.
  std::string temporary = path + ".XXXXXX";
  int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return false;
  bool written = writeAll(descriptor, bytes, count);
  written = ::close(descriptor) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

bool saveSettingsFile(const std::string& directory, const SettingsFileBytes& bytes) {
  char path[kSettingsPathSize];
  if (directory.empty() || !buildSettingsPath(directory.c_str(), path)) return false;
  return replaceFileSafely(path, bytes.byte, bytes.count);
}
