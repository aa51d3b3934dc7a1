// The user's picture in a run: it takes the place among the run's pictures
// of the one the run shows first, and the run is then the one it would be
// with that picture given as that picture (as kelvo-frames --picture-file
// gives it), drawing the same random numbers.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "run/saver_run.h"

namespace {

struct PlaceCase {
  const char* name;
  SaverSettings settings;
  SaverSettings sameAsSettings;  // the run it must equal, with the picture given in place
  int replaced;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class UserPicturePlaceTest : public testing::TestWithParam<PlaceCase> {
 protected:
  void SetUp() override {
    // Unlike any built-in picture: every pixel tells where it is.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        picture[y * kWidth + x] = static_cast<Pixel>((x * 5 & 0xFF) << 16 | (y * 3 & 0xFF) << 8 | ((x ^ y) & 0xFF));
  }

  struct Outcome {
    RunPictures pictures;
    std::vector<Pixel> frames;  // the frame buffers of the first frames, one after another
    int32_t nextDraw;
  };
  static Outcome run(SaverSettings settings, RunPictures pictures, const Pixel* userPicture) {
    SaverRun run = setUpSaverRun(4242, settings, pictures, userPicture, chooseFrameKernels()).value();
    Outcome result{run.pictures, {}, nextRandom(run.random)};
    for (int frame = 0; frame < 12; ++frame) {
      computeFrame(run);
      result.frames.insert(result.frames.end(), run.frame->pixel, run.frame->pixel + kCellCount);
    }
    return result;
  }

  std::vector<Pixel> picture = std::vector<Pixel>(kCellCount);
};

}  // namespace

TEST_P(UserPicturePlaceTest, TakesThePlaceOfThePictureTheRunShowsFirst) {
  const PlaceCase& c = GetParam();
  Outcome plain = run(c.settings, RunPictures{}, nullptr);
  Outcome withPicture = run(c.settings, RunPictures{}, picture.data());
  RunPictures given;
  given.picture[c.replaced] = picture.data();
  Outcome swapped = run(c.sameAsSettings, given, nullptr);

  for (int i = 0; i < kPictureCount; ++i)
    EXPECT_EQ(withPicture.pictures.picture[i], i == c.replaced ? picture.data() : builtInPicture(i)) << i;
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
                                         PlaceCase{"cycle", {2, 1}, {2, 1}, 0}),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });
