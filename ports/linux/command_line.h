// The Linux program's command line. A first argument that is not a long
// option is the Windows command letter's argument (/s, -c, /p 1234, ...):
// its second character is the letter, as Windows reads "kelvo.scr /s". The long options are those of a saver that
// xscreensaver or MATE's saver runs: --root, --window-id ID, --picture NAME,
// --image FILE, --fps, --help and --version, and --x11 for the X server
// where Wayland is, each also with one dash
// (-root) and, where it takes a value, as --name=value. Parsing prints
// nothing and changes no state.
#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.h"

enum class ProgramAction : uint8_t {
  commandLetter,  // dispatch on the letter, as on Windows
  hostedSaver,    // draw into a window another program gives (--root, --window-id)
  showHelp,
  showVersion,
  badUsage,
};

// X11 names no window 0, so it stands for the root window.
constexpr uint32_t kRootWindow = 0;

struct CommandLine {
  ProgramAction action;
  // commandLetter: the letter, '\0' for none.
  char letter;
  // hostedSaver: --window-id's window, else XSCREENSAVER_WINDOW's, else
  // kRootWindow.
  uint32_t window;
  BackgroundChoice background;  // fromSettingsFile unless --picture named one
  std::string image;            // --image's file, empty for none
  std::string error;            // badUsage: the line for standard error
  bool showFrameRate = false;   // --fps: the saver reports its steps a second on standard error
  bool x11 = false;             // --x11: the full-screen saver on the X server even where Wayland is
};

// xscreensaverWindow is the value of XSCREENSAVER_WINDOW, or null.
CommandLine parseCommandLine(int argc, const char* const* argv, const char* xscreensaverWindow);

// A window id as xscreensaver writes one: decimal, or hexadecimal after 0x;
// 1 to 0xFFFFFFFF. False for anything else.
bool parseWindowId(const char* text, uint32_t& window);

// What --help prints.
extern const char kHelpText[];
