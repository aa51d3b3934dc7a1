// The Windows directory, where the saver has always kept kelvo.ini.
#include "shell/settings_directory.h"

#include <windows.h>

#include <cstdlib>

std::string findSettingsDirectory() {
  const char* override = std::getenv("KELVO_SETTINGS_DIR");
  if (override != nullptr && override[0] != '\0') return override;
  char directory[MAX_PATH];
  UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(directory, length);
}

// The Windows directory is always there.
std::string makeSettingsDirectory() { return findSettingsDirectory(); }
