// Where kelvo.ini lives on this platform. KELVO_SETTINGS_DIR, when set,
// overrides it everywhere, for reading and for saving.
#pragma once

#include <string>

// The directory kelvo.ini is read from. Empty when no directory can be found.
std::string findSettingsDirectory();

// The directory kelvo.ini is saved to, made first (with any missing parent)
// where the platform's place for it may not exist yet. Empty when no
// directory can be found; one that cannot be made is returned all the same,
// and saving there fails.
std::string makeSettingsDirectory();
