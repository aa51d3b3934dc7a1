// Where kelvo.ini lives on this platform, and the reading and saving of the
// file there. KELVO_SETTINGS_DIR, when set, overrides the place everywhere,
// for reading and for saving.
#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.h"

// The directory kelvo.ini is read from. Empty when no directory can be found.
std::string findSettingsDirectory();

// The directory kelvo.ini is saved to, made first where the platform's
// place for it may not exist yet (never a chain of missing parents). Empty
// when no directory can be found; one that cannot be made is returned all
// the same, and saving there fails.
std::string makeSettingsDirectory();

// The first bytes of kelvo.ini in directory. None when the directory is
// empty, the path does not fit, or what stands there is no regular file (a
// named pipe, a device or a directory counts as no file); never blocks.
SettingsFileBytes readSettingsFile(const std::string& directory);

// Writes bytes into a new file of its own in directory, never through a
// link, and only once every byte is out puts it in kelvo.ini's place; a
// failed save removes it and keeps the earlier file. False when the file
// could not be written; the caller tells the user.
bool saveSettingsFile(const std::string& directory, const SettingsFileBytes& bytes);

// What a native port's Platform gives the shell of these, written once:
// kelvo.ini read from findSettingsDirectory() and saved into
// makeSettingsDirectory(), and the calendar time that seeds a run.
SettingsFileBytes readSettingsFile();
bool saveSettingsFile(const SettingsFileBytes& bytes);
// Whole seconds since 1970, as the C library tells them.
uint32_t calendarTime();
