#include "settings/settings.h"

#include <cstring>

#include "sim/random.h"

SaverSettings saverSettings = {1, 0};
BackgroundChoice runBackground = BackgroundChoice::fromSettingsFile;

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

SettingsFileBytes settingsFileFrom(const void* content, size_t size) {
  SettingsFileBytes file{};
  file.count = size < kSettingsFileMostBytes ? size : kSettingsFileMostBytes;
  // An empty content may come without any memory (null).
  if (file.count > 0) std::memcpy(file.byte, content, file.count);
  return file;
}

// A read past the end of the file gives 255, the byte form of EOF.
static uint8_t byteAt(const SettingsFileBytes& file, size_t index) {
  return index < file.count ? file.byte[index] : uint8_t{255};
}

void loadSettings(const SettingsFileBytes& file, uint32_t now) {
  seedRandom(now);
  saverSettings.pictureIndex = static_cast<uint8_t>(nextRandom() % 3);

  uint8_t mode = byteAt(file, 0);
  if (mode == 1) {
    saverSettings.displayMode = 1;
    saverSettings.pictureIndex = byteAt(file, 1);
  } else if (mode == 2) {
    saverSettings.displayMode = 2;
  }
}

void applyBackgroundChoice(BackgroundChoice choice) {
  switch (choice) {
    case BackgroundChoice::fromSettingsFile: break;
    case BackgroundChoice::kelvo: saverSettings = {1, 0}; break;
    case BackgroundChoice::checkers: saverSettings = {1, 1}; break;
    case BackgroundChoice::norvaLogo: saverSettings = {1, 2}; break;
    case BackgroundChoice::cycle: saverSettings.displayMode = 2; break;
  }
}

SettingsFileBytes settingsFileBytes() {
  if (saverSettings.displayMode == 2) return {{2, 0}, 1};
  return {{1, saverSettings.pictureIndex}, 2};
}
