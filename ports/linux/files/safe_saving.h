// Saving a small file of the settings folder so that nothing planted there
// is followed or overwritten and a failed save keeps the earlier file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes count bytes into a new file of its own beside path, never through
// a link, and only once every byte is out renames it to path; a failed save
// removes it. False when the file could not be written.
bool replaceFileSafely(const std::string& path, const uint8_t* bytes, size_t count);
