// The user's one choice, which background the saver shows, and the one- or
// two-byte file that keeps it between runs.
#pragma once

#include <cstddef>
#include <cstdint>

struct SaverSettings {
  uint8_t displayMode;   // 1 one picture, 2 cycle through all three
  uint8_t pictureIndex;  // 0 "Kelvo", 1 "Checkers", 2 "Norva Logo"; any byte a file holds
};

// A background named for one saver run, which no file keeps.
enum class BackgroundChoice : uint8_t { fromSettingsFile, kelvo, checkers, norvaLogo, cycle };

// The settings as a file holding choice would make them: a picture is
// display mode 1 with its index, the cycle is display mode 2 with the index
// left as it stands. fromSettingsFile changes nothing. Draws nothing.
SaverSettings applyBackgroundChoice(SaverSettings settings, BackgroundChoice choice);

constexpr size_t kSettingsPathSize = 260;
constexpr const char* kSettingsFileName = "kelvo.ini";

// directory + "/kelvo.ini" into path. False (and an empty path) when the
// directory is null or the whole does not fit in kSettingsPathSize bytes.
bool buildSettingsPath(const char* directory, char (&path)[kSettingsPathSize]);

// What a settings file holds as far as it is ever read, and what saving
// writes: at most two bytes. The ports read and write the file itself.
constexpr size_t kSettingsFileMostBytes = 2;
struct SettingsFileBytes {
  uint8_t byte[kSettingsFileMostBytes];
  size_t count;  // 0 for an empty file, or none
};

// The first bytes of a file's content, as far as they are read.
SettingsFileBytes settingsFileFrom(const void* content, size_t size);

// Display mode 1 with a picture index drawn from a generator seeded with
// now (the run's first draw), then what the file's bytes say. No file, an
// empty one or an unknown first byte leaves those defaults.
SaverSettings loadSettings(const SettingsFileBytes& file, uint32_t now);

// The file that keeps settings: 2 alone for the cycle, else 1 and the
// picture index.
SettingsFileBytes settingsFileBytes(const SaverSettings& settings);
