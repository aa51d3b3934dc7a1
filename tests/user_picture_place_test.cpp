// The user's picture in a run: it takes the place of the built-in picture
// the run shows first, and the run is then the one it would be with that
// picture swapped in (as kelvo-frames --picture-file swaps it), drawing the
// same random numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "render/pictures.h"
#include "settings/settings.h"
#include "shell/saver_steps.h"
#include "sim/random.h"

namespace {

struct PlaceCase {
  const char* name;
  std::vector<char> settings;
  std::vector<char> sameAsSettings;  // the run it must equal, with the picture swapped in
  int replaced;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class UserPicturePlaceTest : public testing::TestWithParam<PlaceCase> {
 protected:
  void SetUp() override {
    std::copy(std::begin(builtInPictures), std::end(builtInPictures), carried);
    // Unlike any built-in picture: every pixel tells where it is.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        picture[y * kWidth + x] = static_cast<Pixel>((x * 5 & 0xFF) << 16 | (y * 3 & 0xFF) << 8 | ((x ^ y) & 0xFF));
  }
  void TearDown() override { startAfresh(); }
  void startAfresh() {
    tearDownSaverRun();
    resetRunState();
    saverSettings = {1, 0};
    userPicture = nullptr;
    std::copy(std::begin(carried), std::end(carried), builtInPictures);
  }

  struct Run {
    std::vector<Pixel> frames;  // the frame buffers of the first frames, one after another
    int32_t nextDraw;
  };
  Run run(const std::vector<char>& settings) {
    EXPECT_TRUE(setUpSaverRun(settingsFileFrom(settings.data(), settings.size()), 4242));
    Run result{{}, nextRandom()};
    for (int frame = 0; frame < 12; ++frame) {
      computeFrame();
      result.frames.insert(result.frames.end(), frameBuffer->pixel, frameBuffer->pixel + kCellCount);
    }
    return result;
  }

  const Pixel* carried[kPictureCount];
  std::vector<Pixel> picture = std::vector<Pixel>(kCellCount);
};

}  // namespace

TEST_P(UserPicturePlaceTest, TakesThePlaceOfThePictureTheRunShowsFirst) {
  const PlaceCase& c = GetParam();
  startAfresh();
  Run plain = run(c.settings);

  startAfresh();
  userPicture = picture.data();
  Run withPicture = run(c.settings);
  EXPECT_EQ(builtInPictures[c.replaced], picture.data());
  for (int i = 0; i < kPictureCount; ++i) {
    if (i == c.replaced) continue;
    EXPECT_EQ(builtInPictures[i], carried[i]) << i;
  }

  startAfresh();
  builtInPictures[c.replaced] = picture.data();
  Run swapped = run(c.sameAsSettings);

  EXPECT_NE(withPicture.frames, plain.frames);
  EXPECT_EQ(withPicture.frames, swapped.frames);
  EXPECT_EQ(withPicture.nextDraw, plain.nextDraw);
}

INSTANTIATE_TEST_SUITE_P(Runs, UserPicturePlaceTest,
                         testing::Values(PlaceCase{"kelvo", {1, 0}, {1, 0}, 0},
                                         PlaceCase{"checkers", {1, 1}, {1, 1}, 1}, PlaceCase{"logo", {1, 2}, {1, 2}, 2},
                                         // The user asked for a picture: it is shown instead of a dark surface.
                                         PlaceCase{"index_outside_the_three", {1, 7}, {1, 0}, 0},
                                         // The first fade starts from picture 0.
                                         PlaceCase{"cycle", {2}, {2}, 0}),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });
