// The page's way into the core and the shell (ports/web/kelvo_page.js calls
// these). A run is the shell's saver run (shell/shell.h) on a small web
// platform: the seed the page gives for the calendar time, the bytes of a
// kelvo.ini or no file, perhaps the user's own picture. The page's animation
// frames step it through the shell's step and the loop's pacer; its frame
// is handed out as RGBA for a canvas and as the CRC-32 that kelvo-frames
// --crc prints. The rules that the page would otherwise copy are asked of
// the core here: the letterbox, the full-screen saver's input rules, the
// limits and crop of the user's picture, the background choices with the
// settings bytes of each and the one-line form of a message. The page holds
// the run by its address. Its memory is fixed at the start and never grows,
// so the page starts a new module instance for each run rather than freeing
// one run for the next.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/pacing.h"
#include "run/saver_run.h"
#include "screen/letterbox.h"
#include "screen/picture_cover.h"
#include "screen/picture_limits.h"
#include "settings/settings.h"
#include "shell/platform.h"
#include "shell/saver_input.h"
#include "shell/shell.h"
#include "text/one_line.h"

namespace {

// Any bytes may stand in a kelvo.ini; the core reads two.
constexpr int kMostSettingsBytes = 256;
// Text handed in for one call: a test-mode parameter (Chromium takes URLs
// of up to 2 MiB) or a file name. Escaped, it may take four times as much.
constexpr int kMostTextBytes = 1 << 20;

// The calendar is the page's seed; the settings file is the bytes the page
// read from its local storage, or none; the page keeps the choice itself and
// shows its own lines, so nothing is saved or shown from here.
class WebPlatform final : public Platform {
 public:
  uint32_t seed = 0;
  std::vector<uint8_t> settingsFile;  // the bytes of kelvo.ini
  bool withSettingsFile = false;
  std::vector<Pixel> ownPicture;  // the user's, as the built-in ones; empty for none

  uint32_t calendarTime() override { return seed; }
  // No file and an empty one read alike, as kelvo-frames reads them.
  SettingsFileBytes readSettingsFile() override {
    return withSettingsFile ? settingsFileFrom(settingsFile.data(), settingsFile.size()) : SettingsFileBytes{};
  }
  bool saveSettingsFile(const SettingsFileBytes&) override { return false; }
  // The page's style hides the pointer over the full-screen saver.
  void hideCursor() override {}
  BackgroundChoice backgroundForRun() override { return BackgroundChoice::fromSettingsFile; }
  const uint32_t* userPictureForRun() override { return ownPicture.empty() ? nullptr : ownPicture.data(); }
  void showMessageBox(const char*, const char*) override {}
  bool runSetupDialog(SetupModel&) override { return false; }
};

// The page's clock: the time of the latest refresh, as the page passes it.
// The browser's refreshes pace the page, so nothing ever waits on it.
class WebClock final : public FrameClock {
 public:
  Nanoseconds time = 0;
  Nanoseconds now() override { return time; }
  void sleepUntil(Nanoseconds) override {}
};

// The canvas. A run on a page is never ended by input: the full-screen
// saver has an input of its own each time it is shown (kelvo_saver_begin),
// and the run goes on in the window after it. So there are no events to
// pump.
class WebDisplay final : public SaverDisplay {
 public:
  WebClock pageClock;
  std::vector<Pixel> shown;   // the frame presented last
  std::vector<uint8_t> rgba;  // the same as the canvas takes it

  bool open() override { return true; }
  FrameClock& clock() override { return pageClock; }
  // The browser does not say its refresh rate: the pacer measures it.
  int refreshRate() override { return 0; }
  void present(const FrameBuffer& frame) override {
    std::copy(frame.pixel, frame.pixel + kCellCount, shown.begin());
    uint8_t* out = rgba.data();
    for (Pixel pixel : shown) {
      out[0] = static_cast<uint8_t>(pixel >> 16);
      out[1] = static_cast<uint8_t>(pixel >> 8);
      out[2] = static_cast<uint8_t>(pixel);
      out += 4;
    }
  }
  void pumpEvents(SaverEvents&) override {}
  void close() override {}
};

struct WebRun {
  WebPlatform platform;
  WebDisplay display;
  std::optional<SaverLoop> loop;  // once started
  bool started = false;
  int framesComputed = 0;
  std::optional<SaverInput> saver;  // the full-screen saver's, from the first time it is shown
  ScreenRect box = {};
  PictureSource source = {};
  std::string text, line;  // handed in, handed out
};

constexpr std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> table = {};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// zlib's crc32, which kelvo-frames uses.
uint32_t crc32(const uint8_t* bytes, size_t count) {
  static constexpr std::array<uint32_t, 256> kTable = crcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The kelvo.ini that saving a choice writes, as the setup dialogs save it.
SettingsFileBytes fileOfChoice(const BackgroundOption& option) { return settingsFileBytes(option.settings); }

// The browser's names of things in the saver's words. Win32's virtual-key
// codes are what the browser's keyCode gives.

// The browser's buttons field: 1 primary, 2 secondary, 4 auxiliary
// (middle), 8 back, 16 forward.
uint32_t heldFlags(int buttons, bool shift, bool control) {
  uint32_t flags = 0;
  if (buttons & 1) flags |= kLeftButtonHeld;
  if (buttons & 2) flags |= kRightButtonHeld;
  if (buttons & 4) flags |= kMiddleButtonHeld;
  if (buttons & 8) flags |= kFirstExtraButtonHeld;
  if (buttons & 16) flags |= kSecondExtraButtonHeld;
  if (shift) flags |= kShiftHeld;
  if (control) flags |= kControlHeld;
  return flags;
}

// The browser's button field: 0 primary, 1 auxiliary, 2 secondary, others
// the extra buttons.
MouseButton buttonNamed(int button) {
  switch (button) {
    case 0: return MouseButton::left;
    case 1: return MouseButton::middle;
    case 2: return MouseButton::right;
    default: return MouseButton::other;
  }
}

// A position in the browser's fractional device pixels, as the whole pixel
// it falls in.
int devicePixel(double position) {
  if (!(position > -1e9)) return -1000000000;  // NaN as well
  return static_cast<int>(std::floor(std::min(position, 1e9)));
}

// Whether the saver's input, given the event, says that the saver ended;
// nothing before the saver is first shown.
bool saverTakes(WebRun* run, const SaverEvent& event) {
  if (!run->saver) return false;
  run->saver->take(event);
  return run->saver->ended();
}

// A count the page gives as a JavaScript number, as a whole number: one
// beyond 2^62 as 2^62 (above every limit), a fraction or NaN as -1.
int64_t wholeCount(double count) {
  if (!(count == std::floor(count))) return -1;
  if (count >= 0x1p62) return int64_t{1} << 62;
  if (count <= -0x1p62) return -(int64_t{1} << 62);
  return static_cast<int64_t>(count);
}

const char* handOut(WebRun* run, std::string text) {
  run->line = std::move(text);
  return run->line.c_str();
}

}  // namespace

extern "C" {

// A run to be started (null when memory could not be had).
EMSCRIPTEN_KEEPALIVE WebRun* kelvo_new_run() {
  WebRun* run = new (std::nothrow) WebRun{};
  if (run == nullptr) return nullptr;
  run->platform.settingsFile.reserve(kMostSettingsBytes);
  run->display.shown.resize(kCellCount, 0);
  run->display.rgba.resize(kFrameBytes, 255);
  return run;
}

// Where the page puts the bytes of kelvo.ini before the start: length bytes,
// or no file at all for a negative length. Null for more than the file may
// hold; never null otherwise, even for no bytes.
EMSCRIPTEN_KEEPALIVE uint8_t* kelvo_settings_file(WebRun* run, int length) {
  if (length > kMostSettingsBytes) return nullptr;
  run->platform.withSettingsFile = length >= 0;
  run->platform.settingsFile.assign(length > 0 ? length : 0, 0);
  return run->platform.settingsFile.data();
}

// Which of the panel's choices writes exactly the kelvo.ini put there:
// its name, or "none" for no file and for bytes that no choice writes.
EMSCRIPTEN_KEEPALIVE const char* kelvo_settings_choice(WebRun* run) {
  const std::vector<uint8_t>& file = run->platform.settingsFile;
  if (run->platform.withSettingsFile) {
    for (const BackgroundOption& option : kBackgroundOptions) {
      SettingsFileBytes bytes = fileOfChoice(option);
      if (file.size() == bytes.count && std::equal(file.begin(), file.end(), bytes.byte))
        return handOut(run, option.name);
    }
  }
  return handOut(run, "none");
}

// Where the page puts the user's own picture before the start, 512 x 384
// pixels 0x00RRGGBB; asking for it makes the run show it.
EMSCRIPTEN_KEEPALIVE Pixel* kelvo_own_picture(WebRun* run) {
  run->platform.ownPicture.assign(kCellCount, 0);
  return run->platform.ownPicture.data();
}

// The shell's set-up of a saver run, with seed for the calendar time, and
// the display opened; false when it failed (memory) or was done before.
EMSCRIPTEN_KEEPALIVE bool kelvo_start(WebRun* run, uint32_t seed) {
  if (run->started) return false;
  run->started = true;
  run->platform.seed = seed;
  run->loop.emplace(startSaver(run->platform));
  if (!openSaverDisplay(*run->loop, run->platform, run->display)) {
    run->loop.reset();
    return false;
  }
  return true;
}

// The test mode's frames, computed at once without pacing; the last one is
// presented.
EMSCRIPTEN_KEEPALIVE void kelvo_compute_frames(WebRun* run, int frames) {
  if (!run->loop) return;
  for (int i = 0; i < frames; ++i) computeFrame(*run->loop->run);
  run->framesComputed += frames;
  run->display.present(*run->loop->run->frame);
}

// The browser began a refresh at timeMs (requestAnimationFrame's time):
// when the pacer says it shows a new step, the shell's step presents the
// frame computed in the step before and computes the next. True when a new
// frame was presented, for the page to draw.
EMSCRIPTEN_KEEPALIVE bool kelvo_refresh(WebRun* run, double timeMs) {
  if (!run->loop || !std::isfinite(timeMs)) return false;
  auto time = static_cast<Nanoseconds>(std::llround(timeMs * static_cast<double>(kMillisecond)));
  run->display.pageClock.time = time;
  if (!run->loop->pacer->refreshShowsStep(time)) return false;
  bool presents = run->loop->framePending;
  if (stepSaver(*run->loop, run->platform, run->display, time)) run->framesComputed += 1;
  return presents;
}

// The number of the frame presented last (0 before the first).
EMSCRIPTEN_KEEPALIVE int kelvo_frames_shown(WebRun* run) {
  bool pending = run->loop && run->loop->framePending;
  return run->framesComputed - (pending ? 1 : 0);
}

// The frame presented last, red, green, blue and alpha bytes as a canvas
// takes them; the same memory for the whole run.
EMSCRIPTEN_KEEPALIVE const uint8_t* kelvo_frame_rgba(WebRun* run) { return run->display.rgba.data(); }

// The CRC-32 of the frame presented last, as kelvo-frames --crc gives it.
EMSCRIPTEN_KEEPALIVE uint32_t kelvo_frame_crc(WebRun* run) {
  return crc32(reinterpret_cast<const uint8_t*>(run->display.shown.data()), kFrameBytes);
}

// Where the frame stands on a screen of that many device pixels: x, y,
// width and height, four 32-bit integers.
EMSCRIPTEN_KEEPALIVE const ScreenRect* kelvo_fit_frame(WebRun* run, int width, int height) {
  run->box = fitFrame(width, height);
  return &run->box;
}

// The full-screen saver is shown: from now on its events go to an input of
// its own, which judges pointer moves from where the pointer is first seen.
EMSCRIPTEN_KEEPALIVE void kelvo_saver_begin(WebRun* run) {
  run->saver.emplace();
  run->saver->take(pointerRests());
}

// Each of these hands the full-screen saver one event of the browser's and
// says whether the saver has ended.
EMSCRIPTEN_KEEPALIVE bool kelvo_saver_key(WebRun* run, int keyCode, bool altHeld) {
  return saverTakes(run, keyPressedWithAlt(static_cast<uint32_t>(keyCode), altHeld));
}

// A button pressed (a touch or a pen counts as the primary button).
EMSCRIPTEN_KEEPALIVE bool kelvo_saver_button(WebRun* run, int button, int buttons, bool shift, bool control) {
  return saverTakes(run, buttonPressed(buttonNamed(button), heldFlags(buttons, shift, control)));
}

// The mouse at (x, y) of a stage of width x height, all in device pixels:
// judged where it falls on the frame as the letterbox shows it.
EMSCRIPTEN_KEEPALIVE bool kelvo_saver_move(WebRun* run, double x, double y, int width, int height, int buttons,
                                           bool shift, bool control) {
  FramePoint at = windowToFrame(fitFrame(width, height), devicePixel(x), devicePixel(y));
  return saverTakes(run, pointerMoved(at.x, at.y, heldFlags(buttons, shift, control)));
}

// Full screen went away without the saver's asking (the browser's own key).
EMSCRIPTEN_KEEPALIVE bool kelvo_saver_closed(WebRun* run) { return saverTakes(run, windowClosed()); }

// Where the page draws the user's picture of width x height from, so that
// it covers the frame as on the other ports: x, y, width and height in the
// image's pixels, four doubles. Null for a side less than 1.
EMSCRIPTEN_KEEPALIVE const PictureSource* kelvo_picture_source(WebRun* run, int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  run->source = pictureSource(pictureCover(width, height));
  return &run->source;
}

// Where the page puts length bytes of text (UTF-8) for the call that
// follows. Null for more than kMostTextBytes.
EMSCRIPTEN_KEEPALIVE char* kelvo_text(WebRun* run, int length) {
  if (length < 0 || length > kMostTextBytes) return nullptr;
  run->text.assign(static_cast<size_t>(length), '\0');
  return run->text.data();
}

// The text, as it may stand in a one-line message: control characters
// escaped as the native programs escape them.
EMSCRIPTEN_KEEPALIVE const char* kelvo_one_line(WebRun* run) { return handOut(run, oneLine(run->text)); }

// The choices the panel offers, one a line: the name its radio button
// carries, a tab, the label it shows (settings/settings.h describes them).
EMSCRIPTEN_KEEPALIVE const char* kelvo_choices(WebRun* run) {
  std::string list;
  for (const BackgroundOption& option : kBackgroundOptions)
    list += std::string(option.name) + "\t" + option.label + "\n";
  return handOut(run, std::move(list));
}

// The kelvo.ini that the choice named by the text writes, its bytes in hex;
// empty for a name that is no choice (the panel's "none": no file).
EMSCRIPTEN_KEEPALIVE const char* kelvo_choice_file(WebRun* run) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  for (const BackgroundOption& option : kBackgroundOptions) {
    if (option.name != run->text) continue;
    SettingsFileBytes bytes = fileOfChoice(option);
    for (size_t i = 0; i < bytes.count; ++i) hex += {kHexDigits[bytes.byte[i] >> 4], kHexDigits[bytes.byte[i] & 0xF]};
  }
  return handOut(run, std::move(hex));
}

// The user's picture held against the limits of the other ports
// (screen/picture_limits.h), the text handed in being the file's name. Each
// gives the line that refuses the file, or an empty string when it may be
// used. Counts come as JavaScript numbers; a fraction or NaN names no size.
EMSCRIPTEN_KEEPALIVE const char* kelvo_picture_file_refusal(WebRun* run, double bytes) {
  std::string reason = userPictureFileRefusal(wholeCount(bytes));
  return handOut(run, reason.empty() ? reason : userPictureRefusal(run->text, reason));
}

// Its size as the browser decoded it, width x height pixels.
EMSCRIPTEN_KEEPALIVE const char* kelvo_picture_size_refusal(WebRun* run, double width, double height) {
  std::string reason = userPictureSizeRefusal(wholeCount(width), wholeCount(height));
  return handOut(run, reason.empty() ? reason : userPictureRefusal(run->text, reason));
}

// A file that the browser's decoder could not read.
EMSCRIPTEN_KEEPALIVE const char* kelvo_picture_unreadable(WebRun* run) {
  return handOut(run, userPictureRefusal(run->text, "this browser cannot read it as an image"));
}

}  // extern "C"
