#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/random.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kNow = 1700000000;

// The first draw of a generator seeded with the time.
int32_t defaultPictureIndex() {
  Random random;
  seedRandom(random, kNow);
  return nextRandom(random) % 3;
}

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    directory = fs::temp_directory_path() /
                ("kelvo-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }

  fs::path file() const { return directory / "kelvo.ini"; }
  void writeFile(const std::vector<uint8_t>& bytes) const {
    // A fresh file each time: truncating one in place makes some file systems
    // flush it to disk, which slows the exhaustive test a hundredfold.
    fs::remove(file());
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> readFile() const {
    std::ifstream in(file(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  SaverSettings load() const { return loadSettings(directory.string().c_str(), kNow); }
  bool save(SaverSettings settings) const { return saveSettings(directory.string().c_str(), settings); }

  fs::path directory;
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
    writeFile(bytes);
    SaverSettings loaded = load();
    SaverSettings expected = {1, randomIndex};  // an empty file or an unknown first byte is ignored
    if (!bytes.empty() && bytes[0] == 1) expected = {1, bytes.size() > 1 ? bytes[1] : uint8_t{255}};
    if (!bytes.empty() && bytes[0] == 2) expected = {2, randomIndex};
    ASSERT_EQ(loaded.displayMode, expected.displayMode) << testing::PrintToString(bytes);
    ASSERT_EQ(loaded.pictureIndex, expected.pictureIndex) << testing::PrintToString(bytes);
  }
}

TEST_F(SettingsTest, BytesBeyondTheRecordAreNotRead) {
  writeFile({2, 1, 9, 9});
  EXPECT_EQ(load().displayMode, 2);
  EXPECT_EQ(load().pictureIndex, defaultPictureIndex());
  writeFile({1, 2, 7});
  EXPECT_EQ(load().displayMode, 1);
  EXPECT_EQ(load().pictureIndex, 2);
}

TEST_F(SettingsTest, MissingFileGivesOnePictureDrawnFromTheTime) {
  // The draw is the first after seeding with the time: each time differs.
  struct Case {
    uint32_t now;
    uint8_t index;
  } cases[] = {{kNow, static_cast<uint8_t>(defaultPictureIndex())}, {1, 2}, {3, 0}, {7, 1}};
  for (const Case& c : cases) {
    SaverSettings loaded = loadSettings(directory.string().c_str(), c.now);
    EXPECT_EQ(loaded.displayMode, 1) << c.now;
    EXPECT_EQ(loaded.pictureIndex, c.index) << c.now;
  }
}

TEST_F(SettingsTest, SaveWritesExactlyTheRecord) {
  struct Case {
    SaverSettings settings;
    std::vector<uint8_t> bytes;
  } cases[] = {{{1, 0}, {1, 0}}, {{1, 1}, {1, 1}}, {{1, 2}, {1, 2}}, {{1, 7}, {1, 7}}, {{2, 0}, {2}}, {{2, 2}, {2}}};
  for (const Case& c : cases) {
    writeFile({1, 2, 3, 4});  // a longer old file is replaced, not overwritten in place
    ASSERT_TRUE(save(c.settings));
    EXPECT_EQ(readFile(), c.bytes);
    EXPECT_FALSE(fs::exists(directory / "kelvo.ini.new"));
  }
}

TEST_F(SettingsTest, WhatWasSavedLoadsBack) {
  for (SaverSettings settings : {SaverSettings{1, 0}, SaverSettings{1, 1}, SaverSettings{1, 2}, SaverSettings{2, 1}}) {
    ASSERT_TRUE(save(settings));
    SaverSettings loaded = load();
    EXPECT_EQ(loaded.displayMode, settings.displayMode);
    if (settings.displayMode == 1) {
      EXPECT_EQ(loaded.pictureIndex, settings.pictureIndex);
    }
  }
}

TEST_F(SettingsTest, FailedSaveReportsAndKeepsTheEarlierChoice) {
  writeFile({1, 2});
  // The new file cannot be created beside the old one.
  fs::create_directory(directory / "kelvo.ini.new");
  EXPECT_FALSE(save({2, 0}));
  EXPECT_EQ(readFile(), (std::vector<uint8_t>{1, 2}));
  fs::remove(directory / "kelvo.ini.new");

  // The new file is written but cannot take the old one's place.
  fs::remove(file());
  fs::create_directories(file() / "occupied");
  EXPECT_FALSE(save({2, 0}));
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_FALSE(fs::exists(directory / "kelvo.ini.new"));

  // No such directory.
  EXPECT_FALSE(saveSettings((directory / "missing").string().c_str(), {2, 0}));
  EXPECT_FALSE(saveSettings(nullptr, {2, 0}));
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

  // A directory too long is a file that cannot be opened: defaults on load, failure on save.
  SaverSettings loaded = loadSettings(tooLong.c_str(), kNow);
  EXPECT_EQ(loaded.displayMode, 1);
  EXPECT_EQ(loaded.pictureIndex, defaultPictureIndex());
  EXPECT_FALSE(saveSettings(tooLong.c_str(), {2, 0}));
}

TEST_F(SettingsTest, SeparatorIsAppendedAsItIs) {
  char path[kSettingsPathSize];
  ASSERT_TRUE(buildSettingsPath("C:\\WINDOWS\\", path));
  EXPECT_STREQ(path, "C:\\WINDOWS\\/kelvo.ini");
}
