// The display-free parts of the Linux port: the key codes, where kelvo.ini
// lives, and which of SDL's video drivers the saver asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "ports/linux/video_driver.h"
#include "ports/linux/virtual_keys.h"
#include "ports/settings_directory.h"

namespace {

struct KeyCase {
  SDL_Keycode key;
  SDL_Scancode scancode;
  uint32_t virtualKey;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << "key 0x" << std::hex << c.key << " scancode " << std::dec << c.scancode << " -> 0x" << std::hex
       << c.virtualKey;
}

class VirtualKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyTest, CarriesTheWindowsCode) {
  EXPECT_EQ(virtualKeyCode(GetParam().key, GetParam().scancode), GetParam().virtualKey);
}

INSTANTIATE_TEST_SUITE_P(
    Linux, VirtualKeyTest,
    testing::Values(KeyCase{SDLK_a, SDL_SCANCODE_A, 0x41}, KeyCase{SDLK_z, SDL_SCANCODE_Z, 0x5A},
                    // Layout-mapped: the key labelled A on a French keyboard sits where Q is.
                    KeyCase{SDLK_a, SDL_SCANCODE_Q, 0x41}, KeyCase{SDLK_0, SDL_SCANCODE_0, 0x30},
                    KeyCase{SDLK_9, SDL_SCANCODE_9, 0x39}, KeyCase{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
                    KeyCase{SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
                    KeyCase{SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D}, KeyCase{SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
                    KeyCase{SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25}, KeyCase{SDLK_UP, SDL_SCANCODE_UP, 0x26},
                    KeyCase{SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28}, KeyCase{SDLK_F1, SDL_SCANCODE_F1, 0x70},
                    KeyCase{SDLK_F12, SDL_SCANCODE_F12, 0x7B}, KeyCase{SDLK_F13, SDL_SCANCODE_F13, 0x7C},
                    KeyCase{SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10}, KeyCase{SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
                    KeyCase{SDLK_KP_7, SDL_SCANCODE_KP_7, 0x67}, KeyCase{SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
                    // A Cyrillic letter: named by the Latin letter of its place.
                    KeyCase{0x0444, SDL_SCANCODE_A, 0x41}, KeyCase{0x0446, SDL_SCANCODE_W, 0x57},
                    KeyCase{SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0xFF}));

// The environment variables the settings directory comes from, each unset
// (nullptr), empty or set.
struct DirectoryCase {
  const char* override;
  const char* configHome;
  const char* home;
  const char* directory;
};

void PrintTo(const DirectoryCase& c, std::ostream* out) {
  auto show = [](const char* value) {
    return value == nullptr ? std::string("unset") : "'" + std::string(value) + "'";
  };
  *out << "KELVO_SETTINGS_DIR " << show(c.override) << ", XDG_CONFIG_HOME " << show(c.configHome) << ", HOME "
       << show(c.home);
}

class SettingsDirectoryTest : public testing::TestWithParam<DirectoryCase> {
 protected:
  static constexpr const char* kNames[] = {"KELVO_SETTINGS_DIR", "XDG_CONFIG_HOME", "HOME"};
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      saved[i] = value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) set(kNames[i], saved[i] ? saved[i]->c_str() : nullptr);
  }
  static void set(const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  std::optional<std::string> saved[3];
};

TEST_P(SettingsDirectoryTest, OverrideThenConfigHomeThenHomesConfigFolder) {
  set("KELVO_SETTINGS_DIR", GetParam().override);
  set("XDG_CONFIG_HOME", GetParam().configHome);
  set("HOME", GetParam().home);
  EXPECT_EQ(findSettingsDirectory(), GetParam().directory);
}

INSTANTIATE_TEST_SUITE_P(Linux, SettingsDirectoryTest,
                         testing::Values(DirectoryCase{"/k", "/x", "/h", "/k"},
                                         DirectoryCase{"/k", nullptr, nullptr, "/k"},
                                         // An empty variable counts as unset.
                                         DirectoryCase{"", "/x", "/h", "/x/kelvo"},
                                         DirectoryCase{nullptr, "/x", "/h", "/x/kelvo"},
                                         DirectoryCase{nullptr, nullptr, "/h", "/h/.config/kelvo"},
                                         DirectoryCase{nullptr, "", "/h", "/h/.config/kelvo"},
                                         // Neither: no directory, and no settings file.
                                         DirectoryCase{nullptr, nullptr, nullptr, ""}, DirectoryCase{"", "", "", ""}));

// The values of DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER (null: unset).
struct DriverCase {
  const char* display;
  const char* waylandDisplay;
  const char* askedDriver;
  const char* driver;  // null: SDL_VIDEODRIVER's choice, or nothing to open
  bool opens;
};

void PrintTo(const DriverCase& c, std::ostream* out) {
  auto show = [](const char* value) {
    return value == nullptr ? std::string("unset") : "'" + std::string(value) + "'";
  };
  *out << "DISPLAY " << show(c.display) << ", WAYLAND_DISPLAY " << show(c.waylandDisplay) << ", SDL_VIDEODRIVER "
       << show(c.askedDriver);
}

class VideoDriverTest : public testing::TestWithParam<DriverCase> {};

TEST_P(VideoDriverTest, X11UnlessAnotherDriverIsAskedFor) {
  const DriverCase& c = GetParam();
  VideoDriverChoice choice = chooseVideoDriver(c.display, c.waylandDisplay, c.askedDriver);
  EXPECT_EQ(choice.driver == nullptr ? std::string("none") : choice.driver,
            c.driver == nullptr ? std::string("none") : c.driver);
  EXPECT_EQ(choice.problem == nullptr, c.opens) << (choice.problem ? choice.problem : "");
}

INSTANTIATE_TEST_SUITE_P(Linux, VideoDriverTest,
                         testing::Values(DriverCase{":0", nullptr, nullptr, "x11", true},
                                         // XWayland: X11, not SDL's own Wayland driver.
                                         DriverCase{":0", "wayland-0", nullptr, "x11", true},
                                         // Wayland alone: nothing, unless SDL's driver is asked for.
                                         DriverCase{nullptr, "wayland-0", nullptr, nullptr, false},
                                         DriverCase{"", "wayland-0", nullptr, nullptr, false},
                                         DriverCase{nullptr, "wayland-0", "wayland", nullptr, true},
                                         DriverCase{":0", "wayland-0", "wayland", nullptr, true},
                                         DriverCase{nullptr, nullptr, nullptr, nullptr, false},
                                         DriverCase{"", "", "", nullptr, false},
                                         DriverCase{nullptr, nullptr, "kmsdrm", nullptr, true}));

}  // namespace
