// Where kelvo.ini lives on this platform. KELVO_SETTINGS_DIR, when set,
// overrides it everywhere.
#pragma once

#include <string>

// Empty when no directory can be found.
std::string findSettingsDirectory();
