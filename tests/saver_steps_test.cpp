#include "shell/saver_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/pictures.h"
#include "settings/settings.h"
#include "sim/field.h"
#include "sim/movers.h"
#include "sim/rain.h"
#include "sim/random.h"

namespace {

// A run's program-wide state starts zeroed with the process; tests that run
// several times in one process put it back first.
void resetState() {
  resetRunState();
  saverSettings = {1, 0};
  runBackground = BackgroundChoice::fromSettingsFile;
}

class SaverStepsTest : public testing::Test {
 protected:
  void SetUp() override { resetState(); }
  void TearDown() override {
    tearDownSaverRun();
    resetState();
  }
  // What kelvo.ini holds for the runs that follow.
  void writeSettings(const std::vector<char>& bytes) { settingsFile = settingsFileFrom(bytes.data(), bytes.size()); }
  bool setUp(uint32_t now) { return setUpSaverRun(settingsFile, now); }

  std::vector<Pixel> runFrames(uint32_t now, int frames) {
    resetState();
    tearDownSaverRun();
    EXPECT_TRUE(setUp(now));
    for (int i = 0; i < frames; ++i) computeFrame();
    return std::vector<Pixel>(frameBuffer->pixel, frameBuffer->pixel + kCellCount);
  }

  SettingsFileBytes settingsFile{};
};

}  // namespace

TEST_F(SaverStepsTest, DrawsBeforeTheFirstFrameComeInTheRunsOrder) {
  ASSERT_TRUE(setUp(1234567));
  // One draw for the picture after the first seeding; after the reseed one
  // for each mover with one between them.
  seedRandom(1234567);
  int32_t pictureDraw = nextRandom();
  EXPECT_EQ(saverSettings.pictureIndex, pictureDraw % 3);
  seedRandom(1234567);
  int32_t first = nextRandom();
  nextRandom();
  int32_t second = nextRandom();
  EXPECT_EQ(mover1.duration, first % 2000 + 2000);
  EXPECT_EQ(mover2.duration, second % 2000 + 2000);
  // Nothing computed yet: a flat surface and a black frame.
  EXPECT_TRUE(std::all_of(fields.current->cell, fields.current->cell + kCellCount, [](int32_t h) { return h == 0; }));
  EXPECT_TRUE(std::all_of(frameBuffer->pixel, frameBuffer->pixel + kCellCount, [](Pixel p) { return p == 0; }));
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
  ASSERT_TRUE(setUp(77));
  for (int frame = 1; frame <= 1200; ++frame) {
    computeFrame();
    if (frame % 100 != 0) continue;
    const Pixel* p = frameBuffer->pixel;
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(p[x] | p[(kHeight - 1) * kWidth + x], 0u) << "frame " << frame;
    for (int y = 0; y < kHeight; ++y) ASSERT_EQ(p[y * kWidth] | p[y * kWidth + kWidth - 1], 0u) << "frame " << frame;
  }
}

TEST_F(SaverStepsTest, PictureIndexOutsideTheThreeShowsTheSameDarkSurfaceEveryRun) {
  writeSettings({1, 7});
  std::vector<Pixel> first = runFrames(5, 50);
  EXPECT_TRUE(std::all_of(backgroundImage->pixel, backgroundImage->pixel + kCellCount, [](Pixel p) { return p == 0; }));
  // Only the light shows: every pixel is a grey.
  for (Pixel p : first) ASSERT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF));
  EXPECT_EQ(first, runFrames(5, 50));
}

TEST_F(SaverStepsTest, CycleModeFadesEveryFrameAndShowsPictureTwoAtFrame256) {
  writeSettings({2});
  ASSERT_TRUE(setUp(9));
  computeFrame();
  // The first frame shows picture 0 moved one 256th towards picture 2.
  std::vector<Pixel> expected(kCellCount);
  blendPixels(expected.data(), builtInPictures[0], builtInPictures[2], 1, 0, kCellCount);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), backgroundImage->pixel));
  for (int frame = 2; frame <= 256; ++frame) computeFrame();
  for (int i = 0; i < kCellCount; ++i) ASSERT_EQ(backgroundImage->pixel[i], builtInPictures[2][i] & 0x00FFFFFFu) << i;
}

TEST_F(SaverStepsTest, SinglePictureModeLeavesTheBackgroundAlone) {
  writeSettings({1, 0});
  ASSERT_TRUE(setUp(11));
  EXPECT_TRUE(std::equal(backgroundImage->pixel, backgroundImage->pixel + kCellCount, builtInPictures[0]));
  for (int frame = 1; frame <= 300; ++frame) computeFrame();
  EXPECT_TRUE(std::equal(backgroundImage->pixel, backgroundImage->pixel + kCellCount, builtInPictures[0]));
}

struct RunBackgroundCase {
  const char* name;
  BackgroundChoice choice;
  std::vector<char> fileHoldingIt;
  std::vector<char> otherFile;  // a file that says something else
};

class RunBackgroundTest : public SaverStepsTest, public testing::WithParamInterface<RunBackgroundCase> {
 protected:
  struct Run {
    SaverSettings settings;
    std::vector<Pixel> background, frame;
    int32_t nextDraw;
  };
  // A run of a few frames. Both runs compared take the generator's next
  // value after the set-up, so their frames stay comparable.
  Run run(BackgroundChoice choice) {
    resetState();
    tearDownSaverRun();
    runBackground = choice;
    EXPECT_TRUE(setUp(31337));
    Run result{saverSettings, std::vector<Pixel>(backgroundImage->pixel, backgroundImage->pixel + kCellCount), {}, 0};
    result.nextDraw = nextRandom();
    for (int i = 0; i < 20; ++i) computeFrame();
    result.frame.assign(frameBuffer->pixel, frameBuffer->pixel + kCellCount);
    return result;
  }
};

TEST_P(RunBackgroundTest, RunsAsAFileHoldingTheChoice) {
  const RunBackgroundCase& c = GetParam();
  writeSettings(c.fileHoldingIt);
  Run expected = run(BackgroundChoice::fromSettingsFile);
  for (const std::vector<char>& stored : {std::vector<char>{}, c.otherFile}) {
    writeSettings(stored);
    Run overridden = run(c.choice);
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
