// Where the Linux port keeps kelvo.ini: its own folder in the configuration
// directory, the file at the earlier place still read while the folder holds
// none, saving always into the folder, and KELVO_SETTINGS_DIR over all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "shell/settings_directory.h"
#include "sim/random.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint32_t kNow = 1700000000;
constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "KELVO_SETTINGS_DIR"};

void writeFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> readFile(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

unsigned permissions(const fs::path& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What a run without a usable file shows: the first draw after seeding.
int32_t defaultPictureIndex() {
  Random random;
  seedRandom(random, kNow);
  return nextRandom(random) % 3;
}

SaverSettings loaded() {
  std::string directory = findSettingsDirectory();
  return loadSettings(directory.empty() ? nullptr : directory.c_str(), kNow);
}

// A home and a configuration directory of the test's own, and the variables
// as they were put back afterwards.
class SettingsPlaceTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    root = fs::temp_directory_path() / ("kelvo-place-" + std::to_string(std::random_device{}()));
    fs::remove_all(root);
    ASSERT_TRUE(fs::create_directories(root / "home"));
    ::setenv("HOME", (root / "home").c_str(), 1);
  }
  void TearDown() override {
    for (size_t i = 0; i < saved.size(); ++i) {
      if (saved[i]) {
        ::setenv(kVariables[i], saved[i]->c_str(), 1);
      } else {
        ::unsetenv(kVariables[i]);
      }
    }
    fs::remove_all(root);
  }

  std::vector<std::optional<std::string>> saved;
  fs::path root;
};

enum class ConfigHome { unset, absolute, relative };

struct PlaceCase {
  const char* name;
  ConfigHome configHome;
  std::optional<Bytes> newFile, oldFile;
  bool readsOldPlace;
  SaverSettings expected;  // displayMode 0: the defaults of a run without a file
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class SettingsPlacesTest : public SettingsPlaceTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(SettingsPlacesTest, ReadsTheFolderThenTheOldPlaceAndSavesIntoTheFolder) {
  const PlaceCase& c = GetParam();
  fs::path configuration = root / "home/.config";
  if (c.configHome == ConfigHome::absolute) {
    configuration = root / "xdg";
    ::setenv("XDG_CONFIG_HOME", configuration.c_str(), 1);
  } else if (c.configHome == ConfigHome::relative) {
    // Only absolute paths count; a relative one would depend on where the
    // saver happens to be started.
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  }
  fs::path folder = configuration / "kelvo";
  if (c.newFile) writeFile(folder / "kelvo.ini", *c.newFile);
  if (c.oldFile) writeFile(configuration / "kelvo.ini", *c.oldFile);

  EXPECT_EQ(fs::path(findSettingsDirectory()), c.readsOldPlace ? configuration : folder);
  SaverSettings settings = loaded();
  if (c.expected.displayMode == 0) {
    EXPECT_EQ(settings.displayMode, 1);
    EXPECT_EQ(settings.pictureIndex, defaultPictureIndex());
  } else {
    EXPECT_EQ(settings.displayMode, c.expected.displayMode);
    if (c.expected.displayMode == 1) {
      EXPECT_EQ(settings.pictureIndex, c.expected.pictureIndex);
    }
  }

  bool folderExisted = fs::exists(folder);
  bool configurationExisted = fs::exists(configuration);
  std::string savingDirectory = makeSettingsDirectory();
  EXPECT_EQ(fs::path(savingDirectory), folder);
  if (!folderExisted) {
    EXPECT_EQ(permissions(folder), 0700u);
  }
  if (!configurationExisted) {
    EXPECT_EQ(permissions(configuration), 0700u);
  }
  ASSERT_TRUE(saveSettings(savingDirectory.c_str(), {2, 0}));
  EXPECT_EQ(readFile(folder / "kelvo.ini"), Bytes{2});
  // The file at the old place stays as it was, and no longer counts.
  EXPECT_EQ(readFile(configuration / "kelvo.ini"), c.oldFile);
  EXPECT_EQ(fs::path(findSettingsDirectory()), folder);
  EXPECT_EQ(loaded().displayMode, 2);
  EXPECT_FALSE(fs::exists("relative"));
}

INSTANTIATE_TEST_SUITE_P(
    Linux, SettingsPlacesTest,
    testing::Values(PlaceCase{"neither", ConfigHome::absolute, std::nullopt, std::nullopt, false, {0, 0}},
                    PlaceCase{"onlyOld", ConfigHome::absolute, std::nullopt, Bytes{1, 1}, true, {1, 1}},
                    PlaceCase{"onlyNew", ConfigHome::absolute, Bytes{1, 2}, std::nullopt, false, {1, 2}},
                    PlaceCase{"both", ConfigHome::absolute, Bytes{1, 2}, Bytes{1, 1}, false, {1, 2}},
                    // An empty file in the folder is still the folder's file.
                    PlaceCase{"emptyNew", ConfigHome::absolute, Bytes{}, Bytes{1, 1}, false, {0, 0}},
                    PlaceCase{"homeNeither", ConfigHome::unset, std::nullopt, std::nullopt, false, {0, 0}},
                    PlaceCase{"homeOnlyOld", ConfigHome::unset, std::nullopt, Bytes{1, 2}, true, {1, 2}},
                    PlaceCase{"homeOnlyNew", ConfigHome::unset, Bytes{1, 0}, std::nullopt, false, {1, 0}},
                    PlaceCase{"homeBoth", ConfigHome::unset, Bytes{2}, Bytes{1, 1}, false, {2, 0}},
                    PlaceCase{
                        "relativeConfigHomeOnlyOld", ConfigHome::relative, std::nullopt, Bytes{1, 1}, true, {1, 1}}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsPlaceTest, FolderThatCannotBeMadeLosesNothing) {
  // A file where the folder should be: no permission bits involved, so this
  // holds for root too.
  fs::path configuration = root / "xdg";
  ::setenv("XDG_CONFIG_HOME", configuration.c_str(), 1);
  writeFile(configuration / "kelvo.ini", {1, 1});
  writeFile(configuration / "kelvo", {42});

  EXPECT_EQ(fs::path(findSettingsDirectory()), configuration);
  EXPECT_EQ(loaded().pictureIndex, 1);
  std::string savingDirectory = makeSettingsDirectory();
  EXPECT_EQ(fs::path(savingDirectory), configuration / "kelvo");
  EXPECT_FALSE(saveSettings(savingDirectory.c_str(), {2, 0}));
  EXPECT_EQ(readFile(configuration / "kelvo.ini"), (Bytes{1, 1}));
  EXPECT_EQ(readFile(configuration / "kelvo"), Bytes{42});
  EXPECT_EQ(loaded().pictureIndex, 1);
}

TEST_F(SettingsPlaceTest, ConfigurationDirectoryUnderAFileCannotBeSavedTo) {
  writeFile(root / "not-a-directory", {7});
  ::setenv("XDG_CONFIG_HOME", (root / "not-a-directory/config").c_str(), 1);
  std::string savingDirectory = makeSettingsDirectory();
  EXPECT_FALSE(saveSettings(savingDirectory.c_str(), {1, 0}));
  EXPECT_EQ(readFile(root / "not-a-directory"), Bytes{7});
}

TEST_F(SettingsPlaceTest, OverrideIsReadAndWrittenAndMade) {
  fs::path configuration = root / "home/.config";
  writeFile(configuration / "kelvo.ini", {1, 1});
  writeFile(configuration / "kelvo/kelvo.ini", {1, 2});
  fs::path override = root / "override/deeper";
  ::setenv("KELVO_SETTINGS_DIR", override.c_str(), 1);

  EXPECT_EQ(fs::path(findSettingsDirectory()), override);
  SaverSettings settings = loaded();
  EXPECT_EQ(settings.displayMode, 1);
  EXPECT_EQ(settings.pictureIndex, defaultPictureIndex());
  std::string savingDirectory = makeSettingsDirectory();
  EXPECT_EQ(fs::path(savingDirectory), override);
  EXPECT_EQ(permissions(override), 0700u);
  ASSERT_TRUE(saveSettings(savingDirectory.c_str(), {1, 0}));
  EXPECT_EQ(readFile(override / "kelvo.ini"), (Bytes{1, 0}));
  EXPECT_EQ(readFile(configuration / "kelvo.ini"), (Bytes{1, 1}));
  EXPECT_EQ(readFile(configuration / "kelvo/kelvo.ini"), (Bytes{1, 2}));
}

TEST_F(SettingsPlaceTest, NoHomeAndNoConfigurationDirectoryGivesNone) {
  ::unsetenv("HOME");
  EXPECT_EQ(findSettingsDirectory(), "");
  EXPECT_EQ(makeSettingsDirectory(), "");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(findSettingsDirectory(), "");
}

}  // namespace
