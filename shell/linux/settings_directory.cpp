// The per-user configuration directory: $XDG_CONFIG_HOME, else ~/.config.
#include "shell/settings_directory.h"

#include <cstdlib>

std::string findSettingsDirectory() {
  const char* override = std::getenv("KELVO_SETTINGS_DIR");
  if (override != nullptr && override[0] != '\0') return override;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] != '\0') return configHome;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
  return {};
}
