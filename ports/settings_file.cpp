// Reading kelvo.ini, the same on every platform over the port's reading of a
// regular file.
#include "ports/regular_files.h"
#include "ports/settings_directory.h"

SettingsFileBytes readSettingsFile(const std::string& directory) {
  char path[kSettingsPathSize];
  std::vector<uint8_t> bytes;
  std::string failure;
  if (directory.empty() || !buildSettingsPath(directory.c_str(), path) ||
      !readRegularFile(path, kSettingsFileMostBytes, bytes, failure))
    return {};
  return settingsFileFrom(bytes.data(), bytes.size());
}
