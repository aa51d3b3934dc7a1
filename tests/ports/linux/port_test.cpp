// The display-free parts of the Linux port: the key codes of both keyboards,
// which host shows the full-screen saver and which of SDL's video drivers
// the SDL host asks for.
#include <SDL_keycode.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <ostream>
#include <string>

#include "ports/linux/keys/virtual_keys.h"
#include "ports/linux/saver_hosts.h"
#include "ports/linux/sdl/video_driver.h"

namespace {

// One key as SDL names it (keycode, scancode) and as xkb does (the keysym
// at its first level, its evdev code): both give the same Windows code.
struct KeyCase {
  SDL_Keycode key;
  SDL_Scancode scancode;
  uint32_t keysym;
  uint32_t evdevKey;
  uint32_t virtualKey;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << "key 0x" << std::hex << c.key << " scancode " << std::dec << c.scancode << ", keysym 0x" << std::hex
       << c.keysym << " evdev " << std::dec << c.evdevKey << " -> 0x" << std::hex << c.virtualKey;
}

class VirtualKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyTest, CarriesTheWindowsCodeFromEitherKeyboard) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(virtualKeyCode(c.key, c.scancode), c.virtualKey) << "SDL";
  EXPECT_EQ(virtualKeyCodeOfKeysym(c.keysym, c.evdevKey), c.virtualKey) << "xkb";
}

INSTANTIATE_TEST_SUITE_P(
    Linux, VirtualKeyTest,
    testing::Values(KeyCase{SDLK_a, SDL_SCANCODE_A, XKB_KEY_a, KEY_A, 0x41},
                    KeyCase{SDLK_z, SDL_SCANCODE_Z, XKB_KEY_z, KEY_Z, 0x5A},
                    // Layout-mapped: the key labelled A on a French keyboard sits where Q is.
                    KeyCase{SDLK_a, SDL_SCANCODE_Q, XKB_KEY_a, KEY_Q, 0x41},
                    KeyCase{SDLK_0, SDL_SCANCODE_0, XKB_KEY_0, KEY_0, 0x30},
                    KeyCase{SDLK_9, SDL_SCANCODE_9, XKB_KEY_9, KEY_9, 0x39},
                    KeyCase{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, XKB_KEY_Escape, KEY_ESC, 0x1B},
                    KeyCase{SDLK_RETURN, SDL_SCANCODE_RETURN, XKB_KEY_Return, KEY_ENTER, 0x0D},
                    KeyCase{SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, XKB_KEY_KP_Enter, KEY_KPENTER, 0x0D},
                    KeyCase{SDLK_SPACE, SDL_SCANCODE_SPACE, XKB_KEY_space, KEY_SPACE, 0x20},
                    KeyCase{SDLK_LEFT, SDL_SCANCODE_LEFT, XKB_KEY_Left, KEY_LEFT, 0x25},
                    KeyCase{SDLK_UP, SDL_SCANCODE_UP, XKB_KEY_Up, KEY_UP, 0x26},
                    KeyCase{SDLK_DOWN, SDL_SCANCODE_DOWN, XKB_KEY_Down, KEY_DOWN, 0x28},
                    KeyCase{SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, XKB_KEY_Prior, KEY_PAGEUP, 0x21},
                    KeyCase{SDLK_F1, SDL_SCANCODE_F1, XKB_KEY_F1, KEY_F1, 0x70},
                    KeyCase{SDLK_F12, SDL_SCANCODE_F12, XKB_KEY_F12, KEY_F12, 0x7B},
                    KeyCase{SDLK_F13, SDL_SCANCODE_F13, XKB_KEY_F13, KEY_F13, 0x7C},
                    // xkb's keymaps name F13 and up by launcher keysyms: their place counts.
                    KeyCase{SDLK_F13, SDL_SCANCODE_F13, XKB_KEY_XF86Tools, KEY_F13, 0x7C},
                    KeyCase{SDLK_F24, SDL_SCANCODE_F24, XKB_KEY_F24, KEY_F24, 0x87},
                    KeyCase{SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, XKB_KEY_Shift_L, KEY_LEFTSHIFT, 0x10},
                    KeyCase{SDLK_RCTRL, SDL_SCANCODE_RCTRL, XKB_KEY_Control_R, KEY_RIGHTCTRL, 0x11},
                    KeyCase{SDLK_LALT, SDL_SCANCODE_LALT, XKB_KEY_Alt_L, KEY_LEFTALT, 0x12},
                    // AltGr: SDL keeps the key's place, xkb says what it does.
                    KeyCase{SDLK_RALT, SDL_SCANCODE_RALT, XKB_KEY_ISO_Level3_Shift, KEY_RIGHTALT, 0x12},
                    KeyCase{SDLK_LGUI, SDL_SCANCODE_LGUI, XKB_KEY_Super_L, KEY_LEFTMETA, 0x5B},
                    KeyCase{SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, XKB_KEY_Menu, KEY_COMPOSE, 0x5D},
                    KeyCase{SDLK_KP_7, SDL_SCANCODE_KP_7, XKB_KEY_KP_7, KEY_KP7, 0x67},
                    KeyCase{SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, XKB_KEY_KP_Decimal, KEY_KPDOT, 0x6E},
                    KeyCase{SDLK_COMMA, SDL_SCANCODE_COMMA, XKB_KEY_comma, KEY_COMMA, 0xBC},
                    KeyCase{SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, XKB_KEY_apostrophe, KEY_APOSTROPHE, 0xDE},
                    KeyCase{SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, XKB_KEY_XF86AudioRaiseVolume, KEY_VOLUMEUP, 0xAF},
                    // A Cyrillic letter: named by the Latin letter of its place.
                    KeyCase{0x0444, SDL_SCANCODE_A, XKB_KEY_Cyrillic_ef, KEY_A, 0x41},
                    KeyCase{0x0446, SDL_SCANCODE_W, XKB_KEY_Cyrillic_tse, KEY_W, 0x57},
                    // A digit row that shows signs first (French): its digits.
                    KeyCase{SDLK_AMPERSAND, SDL_SCANCODE_1, XKB_KEY_ampersand, KEY_1, 0x31},
                    KeyCase{SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, XKB_KEY_NoSymbol, KEY_RESERVED, 0xFF}));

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

// Where a compositor is named the saver is a Wayland client of its own,
// unless --x11 asks for the X server (XWayland, or a DISPLAY beside it).
// The table's makers are the hosts'; here they make nothing and say which
// one the table called.
struct HostCase {
  const char* waylandDisplay;
  bool x11Asked;
  const char* host;
};

// The makers are free functions that the table names: which one ran is kept here.
const char* hostMade = nullptr;

class SaverHostTest : public testing::TestWithParam<HostCase> {};

TEST_P(SaverHostTest, WaylandWhereACompositorIsNamedUnlessX11IsAskedFor) {
  const SaverHostEntry& host = chooseSaverHost({GetParam().waylandDisplay, GetParam().x11Asked});
  EXPECT_STREQ(host.name, GetParam().host);
  hostMade = nullptr;
  EXPECT_EQ(host.make(), nullptr);
  EXPECT_STREQ(hostMade, GetParam().host) << "the row's maker is another host's";
}

INSTANTIATE_TEST_SUITE_P(Linux, SaverHostTest,
                         testing::Values(HostCase{"wayland-0", false, "wayland"},
                                         HostCase{"/run/user/1000/wayland-1", false, "wayland"},
                                         HostCase{"wayland-0", true, "sdl"}, HostCase{"", false, "sdl"},
                                         HostCase{nullptr, false, "sdl"}, HostCase{nullptr, true, "sdl"}));

}  // namespace

std::unique_ptr<SaverDisplay> makeWaylandHost() {
  hostMade = "wayland";
  return nullptr;
}

std::unique_ptr<SaverDisplay> makeSdlHost() {
  hostMade = "sdl";
  return nullptr;
}
