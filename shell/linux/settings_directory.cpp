// kelvo.ini has a folder of its own in the per-user configuration directory,
// $XDG_CONFIG_HOME/kelvo (else ~/.config/kelvo). Earlier versions kept it in
// the configuration directory itself: a file there is still read while the
// folder holds none, and saving always writes the folder.
#include "shell/settings_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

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

// Each missing part of the path, private to the user as configuration
// directories are.
void makeDirectories(const std::string& directory) {
  for (size_t slash = 1; slash <= directory.size(); ++slash) {
    if (slash < directory.size() && directory[slash] != '/') continue;
    std::string part = directory.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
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
  if (!directory.empty()) makeDirectories(directory);
  return directory;
}
