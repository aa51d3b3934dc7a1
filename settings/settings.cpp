#include "settings/settings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "sim/random.h"

bool buildSettingsPath(const char* directory, char (&path)[kSettingsPathSize]) {
  path[0] = '\0';
  if (directory == nullptr) return false;
  size_t directoryLength = std::strlen(directory);
  size_t nameLength = std::strlen(kSettingsFileName);
  if (directoryLength + 1 + nameLength + 1 > kSettingsPathSize) return false;
  std::memcpy(path, directory, directoryLength);
  path[directoryLength] = '/';
  std::memcpy(path + directoryLength + 1, kSettingsFileName, nameLength + 1);
  return true;
}

// A read at the end of the file gives 255, the byte form of EOF.
static uint8_t readByte(std::FILE* file) { return static_cast<uint8_t>(std::fgetc(file)); }

SaverSettings loadSettings(const char* directory, uint32_t now) {
  Random random;
  seedRandom(random, now);
  SaverSettings settings = {1, static_cast<uint8_t>(nextRandom(random) % 3)};

  char path[kSettingsPathSize];
  if (!buildSettingsPath(directory, path)) return settings;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return settings;
  uint8_t mode = readByte(file);
  if (mode == 1) {
    settings.displayMode = 1;
    settings.pictureIndex = readByte(file);
  } else if (mode == 2) {
    settings.displayMode = 2;
  }
  std::fclose(file);
  return settings;
}

SaverSettings applyBackgroundChoice(SaverSettings settings, BackgroundChoice choice) {
  switch (choice) {
    case BackgroundChoice::fromSettingsFile: break;
    case BackgroundChoice::kelvo: settings = {1, 0}; break;
    case BackgroundChoice::checkers: settings = {1, 1}; break;
    case BackgroundChoice::norvaLogo: settings = {1, 2}; break;
    case BackgroundChoice::cycle: settings.displayMode = 2; break;
  }
  return settings;
}

bool saveSettings(const char* directory, const SaverSettings& settings) {
  char path[kSettingsPathSize];
  if (!buildSettingsPath(directory, path)) return false;
  std::string temporaryPath = std::string(path) + ".new";

  std::FILE* file = std::fopen(temporaryPath.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fputc(settings.displayMode == 2 ? 2 : 1, file) != EOF;
  if (settings.displayMode != 2) written = written && std::fputc(settings.pictureIndex, file) != EOF;
  written = std::fflush(file) == 0 && written;
  bool closed = std::fclose(file) == 0;

  std::error_code error;
  if (written && closed) std::filesystem::rename(temporaryPath, path, error);
  if (!written || !closed || error) {
    std::remove(temporaryPath.c_str());
    return false;
  }
  return true;
}
