#include "settings/settings.h"

#include <cstring>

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

SaverSettings loadSettings(const SettingsFileBytes& file, uint32_t now) {
  Random random;
  seedRandom(random, now);
  SaverSettings settings = {1, static_cast<uint8_t>(nextRandom(random) % 3)};

  uint8_t mode = byteAt(file, 0);
  if (mode == 1) {
    settings.displayMode = 1;
    settings.pictureIndex = byteAt(file, 1);
  } else if (mode == 2) {
    settings.displayMode = 2;
  }
  return settings;
}

SaverSettings applyBackgroundChoice(SaverSettings settings, BackgroundChoice choice) {
  for (const BackgroundOption& option : kBackgroundOptions) {
    if (option.choice != choice) continue;
    // The cycle keeps whatever index the file holds.
    if (option.settings.displayMode == 2) {
      settings.displayMode = 2;
    } else {
      settings = option.settings;
    }
  }
  return settings;
}

int backgroundOptionOf(SaverSettings settings) {
  for (int i = 0; i < kBackgroundOptionCount; ++i) {
    const SaverSettings& option = kBackgroundOptions[i].settings;
    if (settings.displayMode != option.displayMode) continue;
    if (option.displayMode == 2 || settings.pictureIndex == option.pictureIndex) return i;
  }
  return -1;
}

SettingsFileBytes settingsFileBytes(const SaverSettings& settings) {
  if (settings.displayMode == 2) return {{2, 0}, 1};
  return {{1, settings.pictureIndex}, 2};
}
