// The Windows directory, where the saver has always kept kelvo.ini, and the
// reading and saving of the file there.
#include "ports/files/settings_directory.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

std::string findSettingsDirectory() {
  const char* override = std::getenv("KELVO_SETTINGS_DIR");
  if (override != nullptr && override[0] != '\0') return override;
  char directory[MAX_PATH];
  UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(directory, length);
}

// The Windows directory is always there.
std::string makeSettingsDirectory() { return findSettingsDirectory(); }

bool saveSettingsFile(const std::string& directory, const SettingsFileBytes& bytes) {
  char path[kSettingsPathSize];
  if (directory.empty() || !buildSettingsPath(directory.c_str(), path)) return false;
  // CREATE_NEW under a name of this process's own: a file or a link that
  // stands there already is neither followed nor overwritten.
  HANDLE file = INVALID_HANDLE_VALUE;
  char temporary[kSettingsPathSize + 32];
  for (unsigned attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
    std::snprintf(temporary, sizeof temporary, "%s.%lx-%u", path, GetCurrentProcessId(), attempt);
    file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool complete =
      WriteFile(file, bytes.byte, static_cast<DWORD>(bytes.count), &written, nullptr) && written == bytes.count;
  complete = CloseHandle(file) && complete;
  if (complete && MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(temporary);
  return false;
}
