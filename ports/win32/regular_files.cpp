// Opening a named file on Windows only when it is a file on a disk: a named
// pipe (\\.\pipe\...), the console (CON) or another device is refused, and
// opening one of them never waits.
#include "ports/files/regular_files.h"

#include <windows.h>

namespace {

// The system's text for the last error, on one line.
std::string lastErrorText() {
  char text[256] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                                text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
  return length > 0 ? std::string(text, length) : "cannot be opened";
}

}  // namespace

bool readRegularFile(const char* path, size_t most, std::vector<uint8_t>& bytes, std::string& failure) {
  bytes.clear();
  failure.clear();
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    failure = "it is a directory";
    return false;
  }
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = lastErrorText();
    return false;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    failure = "it is not a regular file";
    return false;
  }
  bytes.resize(most);
  size_t count = 0;
  while (count < most) {
    DWORD chunk = static_cast<DWORD>(most - count < 0x10000000 ? most - count : 0x10000000);
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + count, chunk, &got, nullptr)) {
      failure = lastErrorText();
      break;
    }
    if (got == 0) break;
    count += got;
  }
  CloseHandle(file);
  bytes.resize(failure.empty() ? count : 0);
  return failure.empty();
}
