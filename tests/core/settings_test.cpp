#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/random.h"

namespace {

constexpr uint32_t kNow = 1700000000;

// The first draw of a generator seeded with the time.
int32_t defaultPictureIndex() {
  Random random;
  seedRandom(random, kNow);
  return nextRandom(random) % 3;
}

std::vector<uint8_t> bytesOf(const SettingsFileBytes& file) { return {file.byte, file.byte + file.count}; }

class SettingsTest : public testing::Test {
 protected:
  SaverSettings load(const std::vector<uint8_t>& bytes, uint32_t now = kNow) const {
    return loadSettings(settingsFileFrom(bytes.data(), bytes.size()), now);
  }
};

}  // namespace

TEST_F(SettingsTest, EveryFileOfUpToTwoBytes) {
  const uint8_t randomIndex = static_cast<uint8_t>(defaultPictureIndex());
  std::vector<std::vector<uint8_t>> files = {{}};
  for (int first = 0; first < 256; ++first) {
    files.push_back({static_cast<uint8_t>(first)});
    for (int second = 0; second < 256; ++second)
      files.push_back({static_cast<uint8_t>(first), static_cast<uint8_t>(second)});
  }
  for (const std::vector<uint8_t>& bytes : files) {
    SaverSettings loaded = load(bytes);
    SaverSettings expected = {1, randomIndex};  // an empty file or an unknown first byte is ignored
    if (!bytes.empty() && bytes[0] == 1) expected = {1, bytes.size() > 1 ? bytes[1] : uint8_t{255}};
    if (!bytes.empty() && bytes[0] == 2) expected = {2, randomIndex};
    ASSERT_EQ(loaded.displayMode, expected.displayMode) << testing::PrintToString(bytes);
    ASSERT_EQ(loaded.pictureIndex, expected.pictureIndex) << testing::PrintToString(bytes);
  }
}

TEST_F(SettingsTest, BytesBeyondTheRecordAreNotRead) {
  const uint8_t longer[] = {2, 1, 9, 9};
  EXPECT_EQ(bytesOf(settingsFileFrom(longer, sizeof longer)), (std::vector<uint8_t>{2, 1}));
  EXPECT_EQ(load({2, 1, 9, 9}).displayMode, 2);
  EXPECT_EQ(load({2, 1, 9, 9}).pictureIndex, defaultPictureIndex());
  EXPECT_EQ(load({1, 2, 7}).displayMode, 1);
  EXPECT_EQ(load({1, 2, 7}).pictureIndex, 2);
  // An empty content may come without memory.
  EXPECT_EQ(settingsFileFrom(nullptr, 0).count, 0u);
}

TEST_F(SettingsTest, MissingFileGivesOnePictureDrawnFromTheTime) {
  // The draw is the first after seeding with the time: each time differs.
  struct Case {
    uint32_t now;
    uint8_t index;
  } cases[] = {{kNow, static_cast<uint8_t>(defaultPictureIndex())}, {1, 2}, {3, 0}, {7, 1}};
  for (const Case& c : cases) {
    SaverSettings loaded = load({}, c.now);
    EXPECT_EQ(loaded.displayMode, 1) << c.now;
    EXPECT_EQ(loaded.pictureIndex, c.index) << c.now;
  }
}

TEST_F(SettingsTest, SavingWritesExactlyTheRecord) {
  struct Case {
    SaverSettings settings;
    std::vector<uint8_t> bytes;
  } cases[] = {{{1, 0}, {1, 0}}, {{1, 1}, {1, 1}}, {{1, 2}, {1, 2}}, {{1, 7}, {1, 7}}, {{2, 0}, {2}}, {{2, 2}, {2}}};
  for (const Case& c : cases) {
    EXPECT_EQ(bytesOf(settingsFileBytes(c.settings)), c.bytes);
  }
}

TEST_F(SettingsTest, WhatWasSavedLoadsBack) {
  for (SaverSettings settings : {SaverSettings{1, 0}, SaverSettings{1, 1}, SaverSettings{1, 2}, SaverSettings{2, 1}}) {
    SaverSettings loaded = loadSettings(settingsFileBytes(settings), kNow);
    EXPECT_EQ(loaded.displayMode, settings.displayMode);
    if (settings.displayMode == 1) {
      EXPECT_EQ(loaded.pictureIndex, settings.pictureIndex);
    }
  }
}

TEST_F(SettingsTest, PathMustFitIn260Bytes) {
  char path[kSettingsPathSize];
  // 249 + "/kelvo.ini" (10) + NUL = 260 fits; one more does not.
  std::string fits(249, 'd'), tooLong(250, 'd');
  EXPECT_TRUE(buildSettingsPath(fits.c_str(), path));
  EXPECT_EQ(std::string(path), fits + "/kelvo.ini");
  EXPECT_FALSE(buildSettingsPath(tooLong.c_str(), path));
  EXPECT_STREQ(path, "");
  EXPECT_FALSE(buildSettingsPath(nullptr, path));
}

TEST_F(SettingsTest, SeparatorIsAppendedAsItIs) {
  char path[kSettingsPathSize];
  ASSERT_TRUE(buildSettingsPath("C:\\WINDOWS\\", path));
  EXPECT_STREQ(path, "C:\\WINDOWS\\/kelvo.ini");
}

// A choice named for one run over the settings a file gave: a picture
// replaces them, the cycle keeps the file's index (a hand-made one too),
// and no choice leaves them as they are. Written out here rather than read
// from kBackgroundOptions, so that a wrong row shows.
TEST_F(SettingsTest, BackgroundChoiceOverTheFile) {
  const struct {
    BackgroundChoice choice;
    SaverSettings fromFile, expected;
  } cases[] = {
      {BackgroundChoice::kelvo, {2, 2}, {1, 0}},
      {BackgroundChoice::checkers, {1, 7}, {1, 1}},
      {BackgroundChoice::norvaLogo, {1, 0}, {1, 2}},
      {BackgroundChoice::cycle, {1, 2}, {2, 2}},
      {BackgroundChoice::cycle, {1, 200}, {2, 200}},
      {BackgroundChoice::fromSettingsFile, {1, 200}, {1, 200}},
      {BackgroundChoice::fromSettingsFile, {2, 1}, {2, 1}},
  };
  for (const auto& c : cases) {
    SaverSettings got = applyBackgroundChoice(c.fromFile, c.choice);
    EXPECT_EQ(got.displayMode, c.expected.displayMode) << static_cast<int>(c.choice);
    EXPECT_EQ(got.pictureIndex, c.expected.pictureIndex) << static_cast<int>(c.choice);
  }
}
