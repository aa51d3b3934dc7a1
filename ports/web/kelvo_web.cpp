// The page's way into the core (ports/web/kelvo_page.js calls these): a run
// made from a seed, the bytes of a kelvo.ini (or no file) and perhaps the
// user's own picture, stepped frame by frame, its frame handed out as RGBA
// for a canvas and as the CRC-32 that kelvo-frames --crc prints; and the
// two decisions the page takes from the other ports, the step rule and the
// letterbox. The page holds the run by its address. Its memory is fixed at
// the start and never grows, so the page starts a new module instance for
// each run rather than freeing one run for the next.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "render/frame_kernels.h"
#include "run/letterbox.h"
#include "run/pacing.h"
#include "run/saver_run.h"
#include "settings/settings.h"

namespace {

// Any bytes may stand in a kelvo.ini; the core reads two.
constexpr int kMostSettingsBytes = 256;

struct WebRun {
  std::vector<uint8_t> settingsFile;  // the bytes of kelvo.ini
  bool withSettingsFile = false;
  std::vector<Pixel> ownPicture;  // the user's, as the built-in ones; empty for none
  std::vector<uint8_t> rgba;      // the frame as the canvas takes it
  Letterbox box = {};
  std::optional<SaverRun> saver;  // once started
  bool started = false;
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

}  // namespace

extern "C" {

// A run to be started (null when memory could not be had).
EMSCRIPTEN_KEEPALIVE WebRun* kelvo_new_run() {
  WebRun* run = new (std::nothrow) WebRun{};
  if (run == nullptr) return nullptr;
  run->settingsFile.reserve(kMostSettingsBytes);
  run->rgba.resize(kFrameBytes, 255);
  return run;
}

// Where the page puts the bytes of kelvo.ini before the start: length bytes,
// or no file at all for a negative length. Null for more than the file may
// hold; never null otherwise, even for no bytes.
EMSCRIPTEN_KEEPALIVE uint8_t* kelvo_settings_file(WebRun* run, int length) {
  if (length > kMostSettingsBytes) return nullptr;
  run->withSettingsFile = length >= 0;
  run->settingsFile.assign(length > 0 ? length : 0, 0);
  return run->settingsFile.data();
}

// Where the page puts the user's own picture before the start, 512 x 384
// pixels 0x00RRGGBB; asking for it makes the run show it.
EMSCRIPTEN_KEEPALIVE Pixel* kelvo_own_picture(WebRun* run) {
  run->ownPicture.assign(kCellCount, 0);
  return run->ownPicture.data();
}

// The saver's set-up, with seed for the calendar time; false when it failed.
EMSCRIPTEN_KEEPALIVE bool kelvo_start(WebRun* run, uint32_t seed) {
  if (run->started) return false;
  run->started = true;
  // No file and an empty one read alike, as kelvo-frames reads them.
  SettingsFileBytes file = run->withSettingsFile ? settingsFileFrom(run->settingsFile.data(), run->settingsFile.size())
                                                 : SettingsFileBytes{};
  const Pixel* userPicture = run->ownPicture.empty() ? nullptr : run->ownPicture.data();
  std::optional<SaverRun> saver =
      setUpSaverRun(seed, loadSettings(file, seed), RunPictures{}, userPicture, chooseFrameKernels());
  if (!saver) return false;
  run->saver.emplace(std::move(*saver));
  return true;
}

EMSCRIPTEN_KEEPALIVE void kelvo_step(WebRun* run, int frames) {
  for (int i = 0; i < frames; ++i) computeFrame(*run->saver);
}

// The latest frame, red, green, blue and alpha bytes as a canvas takes them.
EMSCRIPTEN_KEEPALIVE const uint8_t* kelvo_frame_rgba(WebRun* run) {
  uint8_t* out = run->rgba.data();
  for (Pixel pixel : run->saver->frame->pixel) {
    out[0] = static_cast<uint8_t>(pixel >> 16);
    out[1] = static_cast<uint8_t>(pixel >> 8);
    out[2] = static_cast<uint8_t>(pixel);
    out += 4;
  }
  return run->rgba.data();
}

EMSCRIPTEN_KEEPALIVE uint32_t kelvo_frame_crc(WebRun* run) {
  return crc32(reinterpret_cast<const uint8_t*>(run->saver->frame->pixel), kFrameBytes);
}

EMSCRIPTEN_KEEPALIVE int kelvo_refreshes_per_step(double refreshRate) { return refreshesPerStep(refreshRate); }

// Where the frame stands on a screen of that many device pixels: x, y,
// width and height, four 32-bit integers.
EMSCRIPTEN_KEEPALIVE const Letterbox* kelvo_fit_frame(WebRun* run, int width, int height) {
  run->box = fitFrame(width, height);
  return &run->box;
}

}  // extern "C"
