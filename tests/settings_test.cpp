#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/random.h"

namespace {

constexpr uint32_t kNow = 1700000000;

int32_t defaultPictureIndex() {
  seedRandom(kNow);
  return nextRandom() % 3;
}

std::vector<uint8_t> bytesOf(const SettingsFileBytes& file) { return {file.byte, file.byte + file.count}; }

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override { saverSettings = {1, 0}; }
  void load(const std::vector<uint8_t>& bytes) const {
    loadSettings(settingsFileFrom(bytes.data(), bytes.size()), kNow);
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
    saverSettings = {1, 0};
    load(bytes);
    SaverSettings expected = {1, randomIndex};  // an empty file or an unknown first byte is ignored
    if (!bytes.empty() && bytes[0] == 1) expected = {1, bytes.size() > 1 ? bytes[1] : uint8_t{255}};
    if (!bytes.empty() && bytes[0] == 2) expected = {2, randomIndex};
    ASSERT_EQ(saverSettings.displayMode, expected.displayMode) << testing::PrintToString(bytes);
    ASSERT_EQ(saverSettings.pictureIndex, expected.pictureIndex) << testing::PrintToString(bytes);
  }
}

TEST_F(SettingsTest, MissingFileKeepsTheModeAndDrawsThePicture) {
  for (uint8_t mode : {uint8_t{1}, uint8_t{2}}) {
    saverSettings = {mode, 9};
    load({});
    EXPECT_EQ(saverSettings.displayMode, mode);
    EXPECT_EQ(saverSettings.pictureIndex, defaultPictureIndex());
  }
  // The draw is the first after seeding with the time, whatever follows.
  seedRandom(kNow);
  nextRandom();
  int32_t expectedNext = nextRandom();
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, {1, 2}, {2}}) {
    load(bytes);
    EXPECT_EQ(nextRandom(), expectedNext) << testing::PrintToString(bytes);
  }
}

TEST_F(SettingsTest, SavingWritesExactlyTheRecord) {
  struct Case {
    SaverSettings settings;
    std::vector<uint8_t> bytes;
  } cases[] = {{{1, 0}, {1, 0}}, {{1, 1}, {1, 1}}, {{1, 2}, {1, 2}}, {{1, 7}, {1, 7}}, {{2, 0}, {2}}, {{2, 2}, {2}}};
  for (const Case& c : cases) {
    saverSettings = c.settings;
    EXPECT_EQ(bytesOf(settingsFileBytes()), c.bytes);
  }
}

TEST_F(SettingsTest, WhatWasSavedLoadsBack) {
  for (SaverSettings settings : {SaverSettings{1, 0}, SaverSettings{1, 1}, SaverSettings{1, 2}, SaverSettings{2, 1}}) {
    saverSettings = settings;
    SettingsFileBytes saved = settingsFileBytes();
    saverSettings = {1, 0};
    loadSettings(saved, kNow);
    EXPECT_EQ(saverSettings.displayMode, settings.displayMode);
    if (settings.displayMode == 1) {
      EXPECT_EQ(saverSettings.pictureIndex, settings.pictureIndex);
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
