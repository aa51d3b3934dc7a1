#include "ports/linux/command_line.h"

#include <string_view>

const char kHelpText[] =
    "Usage: kelvo [LETTER] [--picture NAME] [--image FILE] [--fps] [--x11]\n"
    "       kelvo --root [--window-id ID] [--picture NAME] [--image FILE] [--fps]\n"
    "       kelvo --window-id ID [--picture NAME] [--image FILE] [--fps]\n"
    "Liquid ripples over a picture, lit by a wandering light.\n"
    "\n"
    "  /s, -s or none  the saver, full screen, until a key or the mouse (default)\n"
    "  /c, -c          the setup dialog; it keeps the background in kelvo.ini\n"
    "  /p, /a, ...     any other letter ends at once with 0, as on Windows\n"
    "  --root          draw in $XSCREENSAVER_WINDOW or the root window (default: off)\n"
    "  --window-id ID  draw in window ID, decimal or 0x hex (default: none)\n"
    "  --picture NAME  kelvo, checkers, logo or cycle (default: kelvo.ini's choice)\n"
    "  --image FILE    your own picture (PNG, JPEG, GIF, BMP, WebP or TIFF) in place\n"
    "                  of the chosen one, or of the cycle's first (default: none)\n"
    "  --fps           once a second on standard error: steps and presentations\n"
    "                  a second, processor time per step (default: off)\n"
    "  --x11           the saver on the X display even where WAYLAND_DISPLAY names\n"
    "                  a compositor (default: on Wayland itself there)\n"
    "  --help          print this help and end\n"
    "  --version       print the version and end\n"
    "\n"
    "Long options also take one dash (-root) and --name=value. The settings file\n"
    "is $XDG_CONFIG_HOME/kelvo/kelvo.ini, else ~/.config/kelvo/kelvo.ini.\n";

namespace {

enum class Option : uint8_t { root, windowId, picture, image, fps, x11, help, version };

struct LongOption {
  std::string_view name;
  Option option;
  bool takesValue;
};

constexpr LongOption kLongOptions[] = {
    {"root", Option::root, false},       {"window-id", Option::windowId, true}, {"picture", Option::picture, true},
    {"image", Option::image, true},      {"fps", Option::fps, false},           {"help", Option::help, false},
    {"version", Option::version, false}, {"x11", Option::x11, false},
};

const LongOption* findLongOption(std::string_view name) {
  for (const LongOption& option : kLongOptions)
    if (option.name == name) return &option;
  return nullptr;
}

// An argument as a long option: "--name", "--name=value", and with one
// dash the same for the names in the table only, so that "-c" and "-p"
// stay command letters.
struct LongArgument {
  bool isLongOption;
  std::string_view spelling;  // as written, up to any '='
  const LongOption* option;   // null for an unknown name
  bool hasValue;
  std::string_view value;
};

LongArgument readLongArgument(std::string_view argument) {
  LongArgument result{false, {}, nullptr, false, {}};
  size_t dashes = argument.substr(0, 2) == "--" ? 2 : argument.substr(0, 1) == "-" ? 1 : 0;
  if (dashes == 0) return result;
  size_t equals = argument.find('=');
  result.spelling = argument.substr(0, equals);
  result.option = findLongOption(result.spelling.substr(dashes));
  result.isLongOption = dashes == 2 || result.option != nullptr;
  if (equals != std::string_view::npos) {
    result.hasValue = true;
    result.value = argument.substr(equals + 1);
  }
  return result;
}

CommandLine badUsage(const std::string& error) {
  return CommandLine{ProgramAction::badUsage, '\0', kRootWindow, BackgroundChoice::fromSettingsFile, {}, error};
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// "kelvo, checkers, logo or cycle": what --picture takes.
std::string pictureNames() {
  std::string names;
  for (int i = 0; i < kBackgroundOptionCount; ++i)
    names += std::string(i == 0 ? "" : i + 1 == kBackgroundOptionCount ? " or " : ", ") + kBackgroundOptions[i].name;
  return names;
}

}  // namespace

bool parseWindowId(const char* text, uint32_t& window) {
  unsigned base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  }
  if (*text == '\0') return false;
  uint64_t value = 0;
  for (; *text != '\0'; ++text) {
    unsigned digit;
    if (*text >= '0' && *text <= '9') {
      digit = static_cast<unsigned>(*text - '0');
    } else if (base == 16 && *text >= 'a' && *text <= 'f') {
      digit = static_cast<unsigned>(*text - 'a' + 10);
    } else if (base == 16 && *text >= 'A' && *text <= 'F') {
      digit = static_cast<unsigned>(*text - 'A' + 10);
    } else {
      return false;
    }
    value = value * base + digit;
    if (value > UINT32_MAX) return false;
  }
  if (value == 0) return false;
  window = static_cast<uint32_t>(value);
  return true;
}

CommandLine parseCommandLine(int argc, const char* const* argv, const char* xscreensaverWindow) {
  CommandLine result{ProgramAction::commandLetter, '\0', kRootWindow, BackgroundChoice::fromSettingsFile, {}, {}};
  bool letterGiven = false, help = false, version = false;
  std::string_view hostedSpelling;  // the first of --root and --window-id given
  bool windowGiven = false;
  uint32_t window = kRootWindow;

  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    LongArgument parsed = readLongArgument(argument);
    if (!parsed.isLongOption) {
      if (i == 1) {
        letterGiven = true;
        // The prefix ('/' or '-') is not looked at; an argument too short
        // for one and a letter has none.
        result.letter = argument.size() >= 2 ? argument[1] : '\0';
      } else if (!letterGiven) {
        return badUsage("unexpected argument " + quoted(argument) + " (see kelvo --help)");
      }
      // Behind the letter, Windows may pass a window number; it is not read.
      continue;
    }
    if (parsed.option == nullptr) return badUsage("unknown option " + quoted(parsed.spelling) + " (see kelvo --help)");
    const LongOption& option = *parsed.option;
    std::string spelling(parsed.spelling);
    if (!option.takesValue && parsed.hasValue) return badUsage(spelling + " takes no value");
    std::string value;
    if (option.takesValue) {
      if (parsed.hasValue) {
        value = parsed.value;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return badUsage(spelling + " needs a value (see kelvo --help)");
      }
    }
    switch (option.option) {
      case Option::root:
        if (hostedSpelling.empty()) hostedSpelling = parsed.spelling;
        break;
      case Option::windowId:
        if (hostedSpelling.empty()) hostedSpelling = parsed.spelling;
        if (!parseWindowId(value.c_str(), window))
          return badUsage(spelling + ": " + quoted(value) + " is not a window id (decimal, or hexadecimal after 0x)");
        windowGiven = true;
        break;
      case Option::picture: {
        const BackgroundOption* found = nullptr;
        for (const BackgroundOption& picture : kBackgroundOptions)
          if (picture.name == value) found = &picture;
        if (found == nullptr)
          return badUsage(spelling + ": unknown picture " + quoted(value) + " (" + pictureNames() + ")");
        result.background = found->choice;
        break;
      }
      // An empty file name, as a settings tool may pass for a field left
      // empty, names no picture.
      case Option::image: result.image = value; break;
      case Option::fps: result.showFrameRate = true; break;
      case Option::x11: result.x11 = true; break;
      case Option::help: help = true; break;
      case Option::version: version = true; break;
    }
  }

  if (help) {
    result.action = ProgramAction::showHelp;
  } else if (version) {
    result.action = ProgramAction::showVersion;
  } else if (!hostedSpelling.empty()) {
    if (letterGiven)
      return badUsage(std::string(hostedSpelling) + " cannot follow a command letter (" + quoted(argv[1]) + ")");
    result.action = ProgramAction::hostedSaver;
    result.window = window;
    if (!windowGiven && xscreensaverWindow != nullptr && xscreensaverWindow[0] != '\0' &&
        !parseWindowId(xscreensaverWindow, result.window))
      return badUsage("XSCREENSAVER_WINDOW " + quoted(xscreensaverWindow) + " is not a window id");
  }
  return result;
}
