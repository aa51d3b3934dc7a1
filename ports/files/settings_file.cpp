// Reading kelvo.ini, the same on every platform over the port's reading of a
// regular file, and what the native ports' platforms share of the file and
// the calendar.
#include <ctime>

#include "ports/files/regular_files.h"
#include "ports/files/settings_directory.h"

SettingsFileBytes readSettingsFile(const std::string& directory) {
  char path[kSettingsPathSize];
  std::vector<uint8_t> bytes;
  std::string failure;
  if (directory.empty() || !buildSettingsPath(directory.c_str(), path) ||
      !readRegularFile(path, kSettingsFileMostBytes, bytes, failure))
    return {};
  return settingsFileFrom(bytes.data(), bytes.size());
}

SettingsFileBytes readSettingsFile() { return readSettingsFile(findSettingsDirectory()); }

bool saveSettingsFile(const SettingsFileBytes& bytes) { return saveSettingsFile(makeSettingsDirectory(), bytes); }

uint32_t calendarTime() { return static_cast<uint32_t>(std::time(nullptr)); }
