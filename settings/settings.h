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

// The background choices, each described once: what the command line calls
// it (kelvo --picture NAME), what the setup dialogs and the settings tools
// show, and the settings that choosing it in a dialog saves. The four
// choices of every setup dialog, in this order, and their controls' ids
// (shell/dialog_ids.h, from KELVO_ID_KELVO on). The Linux command line, the
// GTK dialog and the web panel take them from here; the files that cannot
// (the Windows dialog template, xscreensaver's kelvo.xml) are checked
// against it by tests.
struct BackgroundOption {
  BackgroundChoice choice;
  const char* name;   // on the command line
  const char* label;  // in the setup dialogs
  SaverSettings settings;
};
constexpr BackgroundOption kBackgroundOptions[] = {
    {BackgroundChoice::kelvo, "kelvo", "Kelvo", {1, 0}},
    {BackgroundChoice::checkers, "checkers", "Checkers", {1, 1}},
    {BackgroundChoice::norvaLogo, "logo", "Norva Logo", {1, 2}},
    {BackgroundChoice::cycle, "cycle", "Cycle Images", {2, 0}},
};
constexpr int kBackgroundOptionCount = sizeof kBackgroundOptions / sizeof kBackgroundOptions[0];

// Which of them settings stand for: the cycle whatever its index, else the
// picture of that index; -1 for an index that names no picture (a
// hand-made file) or an unknown mode.
int backgroundOptionOf(SaverSettings settings);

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
