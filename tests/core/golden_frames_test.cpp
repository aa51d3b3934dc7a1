// Frames of whole runs against the CRC-32s that kelvo-frames printed for
// them, with every kernel set this processor runs. The kernel tests compare
// the sets with the plain loops; a change made alike in all of them (a shift,
// a weight, the order of the steps) passes those and is caught here, without
// the reference model.
//
// A run's rows were made with kelvo-frames --seed SEED --frames N --crc
// --settings-dir DIR, DIR holding kelvo.ini with the run's bytes (or no
// kelvo.ini at all), and --image picture.png for a run with the user's
// picture: a 512 x 384 RGB PNG of the pixels userPicture() makes, which the
// loader copies as they are at that size. The cycle run's, for one:
//   printf '\002' >DIR/kelvo.ini
//   kelvo-frames --seed 2024 --frames 1030 --crc --settings-dir DIR
// The CRCs are zlib's crc32 of the 786,432 bytes of the frame buffer, as
// --crc prints them. Only a change meant to change the frames may change
// this table, and then every row is made again the same way.
//
// Frames 1 to 999 depend on the seed only through the picture drawn when no
// file names one: no rain falls before frame 1000, so one run goes on into
// the rain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "frame/frame_kernels.h"
#include "run/saver_run.h"
#include "settings/settings.h"
#include "sim/grid.h"

namespace {

// CRC-32 as zlib computes it (reflected, polynomial 0xEDB88320), so that the
// core tests need no zlib.
uint32_t crc32Of(const void* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string hex(uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", crc);
  return text;
}

// Unlike any built-in picture: every pixel tells where it is.
std::vector<Pixel> userPicture() {
  std::vector<Pixel> picture(kCellCount);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture[y * kWidth + x] = static_cast<Pixel>((x * 5 & 0xFF) << 16 | (y * 3 & 0xFF) << 8 | ((x ^ y) & 0xFF));
  return picture;
}

using SettingsFile = std::optional<std::vector<uint8_t>>;  // none: no kelvo.ini

struct Golden {
  int frame;
  uint32_t crc;
};

struct GoldenRun {
  const char* name;
  uint32_t seed;
  SettingsFile settings;
  bool withUserPicture;
  std::vector<Golden> frames;  // in increasing order
};

void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name; }

// In cycle mode frame n is a fade at weight n mod 256; a fade starts at
// weight 0 at frames 256 (picture 2 to 1), 512 (1 to 0), 768 (the round
// again, 0 to 2) and 1024.
const GoldenRun kRuns[] = {
    // No file: display mode 1 and the picture of the seed's first draw.
    {"no_file_draws_kelvo", 4000000000u, std::nullopt, false, {{1, 0xe928764b}, {2, 0x1badf2f9}}},
    {"no_file_draws_checkers", 7, std::nullopt, false, {{1, 0x2aa10fb6}, {2, 0x196440bf}}},
    {"no_file_draws_logo", 1, std::nullopt, false, {{1, 0xf51de1ca}, {2, 0x85c4d6f6}}},
    {"kelvo", 42, std::vector<uint8_t>{1, 0}, false, {{1, 0xe928764b}, {2, 0x1badf2f9}, {200, 0xb775738b}}},
    {"checkers", 1234, std::vector<uint8_t>{1, 1}, false, {{1, 0x2aa10fb6}, {2, 0x196440bf}, {300, 0xa61e8789}}},
    {"logo", 99, std::vector<uint8_t>{1, 2}, false, {{1, 0xf51de1ca}, {2, 0x85c4d6f6}, {100, 0xe6dada68}}},
    // A picture index outside the three: the cleared, dark surface.
    {"index_outside", 3, std::vector<uint8_t>{1, 7}, false, {{1, 0x46dd1554}, {2, 0xbc0199e3}, {40, 0x74fec4b4}}},
    // Every fade's end and the round's wrap; a downpour from frame 1000.
    {"cycle",
     2024,
     std::vector<uint8_t>{2},
     false,
     {{1, 0x6245550b},
      {2, 0x1eafe7be},
      {255, 0xa9ed0a14},
      {256, 0x62957ec1},
      {257, 0x4009964f},
      {511, 0x350747b3},
      {512, 0xd9dc0506},
      {767, 0xb1d4e138},
      {768, 0x0e969231},
      {769, 0x579f85da},
      {999, 0xf5d83927},
      {1000, 0x5f36e918},
      {1001, 0x40e5cb26},
      {1023, 0xbb962ed1},
      {1024, 0x2faadc68},
      {1030, 0x1fc0e66b}}},
    // The user's picture in place of checkers, and of the picture the first fade starts from.
    {"user_picture", 12345, std::vector<uint8_t>{1, 1}, true, {{1, 0x1638407b}, {2, 0xa58590c1}, {40, 0x9b66d44b}}},
    {"user_picture_cycle", 2, std::vector<uint8_t>{2}, true, {{1, 0xc75d1f77}, {2, 0xd6c6647c}, {40, 0x5b89efd1}}},
};

// A set by its place among the sets this processor runs.
FrameKernels kernelSet(int index) { return availableFrameKernels().set[index]; }

using GoldenCase = std::tuple<GoldenRun, int>;

std::string caseName(const testing::TestParamInfo<GoldenCase>& info) {
  std::string name = std::string(std::get<0>(info.param).name) + "_" + kernelSet(std::get<1>(info.param)).name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class GoldenFrames : public testing::TestWithParam<GoldenCase> {};

// The set-up kelvo-frames does: the settings read from the file's bytes
// with the seed as the time, then the run with the given kernels.
TEST_P(GoldenFrames, HaveTheCrcsKelvoFramesPrinted) {
  const auto& [golden, set] = GetParam();
  SettingsFileBytes file = {};
  if (golden.settings) file = settingsFileFrom(golden.settings->data(), golden.settings->size());
  std::vector<Pixel> picture = golden.withUserPicture ? userPicture() : std::vector<Pixel>{};
  std::optional<SaverRun> run = setUpSaverRun(golden.seed, loadSettings(file, golden.seed), RunPictures{},
                                              golden.withUserPicture ? picture.data() : nullptr, kernelSet(set));
  ASSERT_TRUE(run.has_value());
  int frame = 0;
  for (const Golden& expected : golden.frames) {
    while (frame < expected.frame) {
      computeFrame(*run);
      ++frame;
    }
    EXPECT_EQ(hex(crc32Of(run->frame->pixel, kFrameBytes)), hex(expected.crc)) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(EachRunAndSet, GoldenFrames,
                         testing::Combine(testing::ValuesIn(kRuns), testing::Range(0, availableFrameKernels().count)),
                         caseName);

}  // namespace
