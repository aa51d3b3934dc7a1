#include "run/saver_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SaverStepsTest : public testing::Test {
 protected:
  // What kelvo.ini holds for the runs that follow.
  void writeSettings(const std::vector<char>& bytes) { settingsFile = settingsFileFrom(bytes.data(), bytes.size()); }
  // A run as the saver sets it up: the settings file, the command line's
  // choice laid over it, the built-in pictures.
  SaverRun start(uint32_t now, BackgroundChoice choice = BackgroundChoice::fromSettingsFile) {
    SaverSettings settings = applyBackgroundChoice(loadSettings(settingsFile, now), choice);
    // Empty only without the memory, which ends the test.
    return setUpSaverRun(now, settings, RunPictures{}, nullptr, chooseFrameKernels()).value();
  }
  std::vector<Pixel> runFrames(uint32_t now, int frames) {
    SaverRun run = start(now);
    for (int i = 0; i < frames; ++i) computeFrame(run);
    return std::vector<Pixel>(run.frame->pixel, run.frame->pixel + kCellCount);
  }

  SettingsFileBytes settingsFile{};
};

}  // namespace

TEST_F(SaverStepsTest, DrawsBeforeTheFirstFrameComeInTheRunsOrder) {
  SaverRun run = start(1234567);
  // One draw for the picture after the first seeding; after the reseed one
  // for each mover with one between them.
  Random expected;
  seedRandom(expected, 1234567);
  int32_t pictureDraw = nextRandom(expected);
  EXPECT_EQ(run.settings.pictureIndex, pictureDraw % 3);
  seedRandom(expected, 1234567);
  int32_t first = nextRandom(expected);
  nextRandom(expected);
  int32_t second = nextRandom(expected);
  EXPECT_EQ(run.movers[0].duration, first % 2000 + 2000);
  EXPECT_EQ(run.movers[1].duration, second % 2000 + 2000);
  EXPECT_EQ(nextRandom(run.random), nextRandom(expected));
  // Nothing computed yet: a flat surface and a black frame.
  const HeightField& heights = *run.fields.current;
  EXPECT_TRUE(std::all_of(heights.cell, heights.cell + kCellCount, [](int32_t h) { return h == 0; }));
  EXPECT_TRUE(std::all_of(run.frame->pixel, run.frame->pixel + kCellCount, [](Pixel p) { return p == 0; }));
}

TEST_F(SaverStepsTest, SamePicturesSeedAndSettingsGiveTheSameFrames) {
  writeSettings({1, 2});
  std::vector<Pixel> first = runFrames(42, 300);
  std::vector<Pixel> again = runFrames(42, 300);
  std::vector<Pixel> otherSeed = runFrames(43, 300);
  EXPECT_EQ(first, again);
  // No rain falls before frame 1000 and both movers stay active for at least
  // 2000 frames, so the seed has no say yet.
  EXPECT_EQ(first, otherSeed);
}

TEST_F(SaverStepsTest, EveryFrameKeepsItsBlackBorder) {
  writeSettings({1, 1});
  SaverRun run = start(77);
  for (int frame = 1; frame <= 1200; ++frame) {
    computeFrame(run);
    if (frame % 100 != 0) continue;
    const Pixel* p = run.frame->pixel;
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(p[x] | p[(kHeight - 1) * kWidth + x], 0u) << "frame " << frame;
    for (int y = 0; y < kHeight; ++y) ASSERT_EQ(p[y * kWidth] | p[y * kWidth + kWidth - 1], 0u) << "frame " << frame;
  }
}

TEST_F(SaverStepsTest, PictureIndexOutsideTheThreeShowsTheSameDarkSurfaceEveryRun) {
  writeSettings({1, 7});
  SaverRun run = start(5);
  for (int i = 0; i < 50; ++i) computeFrame(run);
  const Pixel* background = run.background->pixel;
  EXPECT_TRUE(std::all_of(background, background + kCellCount, [](Pixel p) { return p == 0; }));
  // Only the light shows: every pixel is a grey.
  std::vector<Pixel> first(run.frame->pixel, run.frame->pixel + kCellCount);
  for (Pixel p : first) ASSERT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF));
  EXPECT_EQ(first, runFrames(5, 50));
}

TEST_F(SaverStepsTest, CycleModeFadesEveryFrameAndShowsPictureTwoAtFrame256) {
  writeSettings({2});
  SaverRun run = start(9);
  computeFrame(run);
  // The first frame shows picture 0 moved one 256th towards picture 2.
  std::vector<Pixel> expected(kCellCount);
  blendPixels(expected.data(), builtInPicture(0), builtInPicture(2), 1, 0, kCellCount);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), run.background->pixel));
  for (int frame = 2; frame <= 256; ++frame) computeFrame(run);
  for (int i = 0; i < kCellCount; ++i) ASSERT_EQ(run.background->pixel[i], builtInPicture(2)[i] & 0x00FFFFFFu) << i;
}

TEST_F(SaverStepsTest, SinglePictureModeLeavesTheBackgroundAlone) {
  writeSettings({1, 0});
  SaverRun run = start(11);
  EXPECT_TRUE(std::equal(run.background->pixel, run.background->pixel + kCellCount, builtInPicture(0)));
  for (int frame = 1; frame <= 300; ++frame) computeFrame(run);
  EXPECT_TRUE(std::equal(run.background->pixel, run.background->pixel + kCellCount, builtInPicture(0)));
}

struct RunBackgroundCase {
  const char* name;
  BackgroundChoice choice;
  std::vector<char> fileHoldingIt;
  std::vector<char> otherFile;  // a file that says something else
};

class RunBackgroundTest : public SaverStepsTest, public testing::WithParamInterface<RunBackgroundCase> {
 protected:
  struct Outcome {
    SaverSettings settings;
    std::vector<Pixel> background, frame;
    int32_t nextDraw;
  };
  // A run of a few frames. Both runs compared take the generator's next
  // value after the set-up, so their frames stay comparable.
  Outcome run(BackgroundChoice choice) {
    SaverRun run = start(31337, choice);
    Outcome result{run.settings,
                   std::vector<Pixel>(run.background->pixel, run.background->pixel + kCellCount),
                   {},
                   nextRandom(run.random)};
    for (int i = 0; i < 20; ++i) computeFrame(run);
    result.frame.assign(run.frame->pixel, run.frame->pixel + kCellCount);
    return result;
  }
};

TEST_P(RunBackgroundTest, RunsAsAFileHoldingTheChoice) {
  const RunBackgroundCase& c = GetParam();
  writeSettings(c.fileHoldingIt);
  Outcome expected = run(BackgroundChoice::fromSettingsFile);
  for (const std::vector<char>& stored : {std::vector<char>{}, c.otherFile}) {
    writeSettings(stored);
    Outcome overridden = run(c.choice);
    EXPECT_EQ(overridden.settings.displayMode, expected.settings.displayMode);
    if (expected.settings.displayMode == 1) {
      EXPECT_EQ(overridden.settings.pictureIndex, expected.settings.pictureIndex);
    }
    // The default picture is still drawn: the generator stands where it would.
    EXPECT_EQ(overridden.nextDraw, expected.nextDraw);
    EXPECT_EQ(overridden.background, expected.background);
    EXPECT_EQ(overridden.frame, expected.frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, RunBackgroundTest,
                         testing::Values(RunBackgroundCase{"kelvo", BackgroundChoice::kelvo, {1, 0}, {1, 2}},
                                         RunBackgroundCase{"checkers", BackgroundChoice::checkers, {1, 1}, {2}},
                                         RunBackgroundCase{"logo", BackgroundChoice::norvaLogo, {1, 2}, {1, 0}},
                                         RunBackgroundCase{"cycle", BackgroundChoice::cycle, {2}, {1, 1}}),
                         [](const testing::TestParamInfo<RunBackgroundCase>& info) {
                           return std::string(info.param.name);
                         });
