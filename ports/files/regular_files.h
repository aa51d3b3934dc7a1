// Files that the user names, read without trusting what they are: only a
// regular file is opened for good, and opening never blocks (a named pipe
// with no writer, a device), so bad input ends in a reason, not a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// At most `most` bytes from the start of the regular file at path. False,
// with bytes empty and a one-line reason, when it cannot be read: missing,
// a directory, not a regular file, or a read that fails.
bool readRegularFile(const char* path, size_t most, std::vector<uint8_t>& bytes, std::string& failure);

#if !defined(_WIN32)
// The regular file at path open for reading, a descriptor (close-on-exec)
// for the caller to close; -1 with the reason as above.
int openRegularFile(const char* path, std::string& failure);
#endif
