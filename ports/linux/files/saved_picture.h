// The user's own picture as the Linux settings dialog keeps it: a file
// named `image` beside kelvo.ini, holding the picture file's path as UTF-8
// bytes. kelvo.ini itself keeps its one or two bytes, as every version and
// the Windows saver read them.
#pragma once

#include <cstddef>
#include <string>

constexpr const char* kSavedPictureFileName = "image";
// A path longer than Linux takes (PATH_MAX) is no path.
constexpr size_t kMostSavedPicturePathBytes = 4096;

struct SavedPicture {
  std::string path;     // empty when none is saved
  std::string problem;  // one line when the file is there but names no path
};

// The saved choice in directory. No file there is no choice; a file that is
// no regular one, longer than kMostSavedPicturePathBytes, empty or holding
// a zero byte gives the problem instead. A newline at the end (a file
// written by hand) is not part of the path. Never blocks.
SavedPicture readSavedPicture(const std::string& directory);

// Saves path as the choice in directory the way kelvo.ini is saved (a file
// of its own, never through a link, then renamed into place); an empty path
// removes the choice. False when that could not be done.
bool saveSavedPicture(const std::string& directory, const std::string& path);
