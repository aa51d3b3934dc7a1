// Where the Linux port keeps kelvo.ini: its own folder in the configuration
// directory, the file at the earlier place still read while the folder holds
// none, saving always into the folder, and KELVO_SETTINGS_DIR over all.
#include "ports/settings_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "settings/settings.h"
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

SaverSettings loaded() { return loadSettings(readSettingsFile(findSettingsDirectory()), kNow); }

bool save(const std::string& directory, SaverSettings settings) {
  return saveSettingsFile(directory, settingsFileBytes(settings));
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
  ASSERT_TRUE(save(savingDirectory, {2, 0}));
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
  EXPECT_FALSE(save(savingDirectory, {2, 0}));
  EXPECT_EQ(readFile(configuration / "kelvo.ini"), (Bytes{1, 1}));
  EXPECT_EQ(readFile(configuration / "kelvo"), Bytes{42});
  EXPECT_EQ(loaded().pictureIndex, 1);
}

TEST_F(SettingsPlaceTest, ConfigurationDirectoryUnderAFileCannotBeSavedTo) {
  writeFile(root / "not-a-directory", {7});
  ::setenv("XDG_CONFIG_HOME", (root / "not-a-directory/config").c_str(), 1);
  std::string savingDirectory = makeSettingsDirectory();
  EXPECT_FALSE(save(savingDirectory, {2, 0}));
  EXPECT_EQ(readFile(root / "not-a-directory"), Bytes{7});
}

TEST_F(SettingsPlaceTest, OverrideIsReadAndWrittenAndMade) {
  fs::path configuration = root / "home/.config";
  writeFile(configuration / "kelvo.ini", {1, 1});
  writeFile(configuration / "kelvo/kelvo.ini", {1, 2});
  fs::path override = root / "override";
  ::setenv("KELVO_SETTINGS_DIR", override.c_str(), 1);

  EXPECT_EQ(fs::path(findSettingsDirectory()), override);
  SaverSettings settings = loaded();
  EXPECT_EQ(settings.displayMode, 1);
  EXPECT_EQ(settings.pictureIndex, defaultPictureIndex());
  std::string savingDirectory = makeSettingsDirectory();
  EXPECT_EQ(fs::path(savingDirectory), override);
  EXPECT_EQ(permissions(override), 0700u);
  ASSERT_TRUE(save(savingDirectory, {1, 0}));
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

TEST_F(SettingsPlaceTest, OnlyTheLastFolderOfAPathIsMade) {
  // A long path of folders that do not exist, as a variable set wrongly may
  // name: no chain of them springs up, and the save fails.
  std::string deep = (root / "deep").string();
  while (deep.size() < 4816) deep += "/a";
  struct Case {
    const char* variable;
    std::string value;
    fs::path firstMissing;  // must still not exist afterwards
  } cases[] = {
      {"KELVO_SETTINGS_DIR", deep, root / "deep"},
      {"KELVO_SETTINGS_DIR", (root / "missing/settings").string(), root / "missing"},
      {"XDG_CONFIG_HOME", (root / "missing/config").string(), root / "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 80));
    ::setenv(c.variable, c.value.c_str(), 1);
    std::string savingDirectory = makeSettingsDirectory();
    EXPECT_FALSE(save(savingDirectory, {1, 1}));
    EXPECT_FALSE(fs::exists(c.firstMissing));
    ::unsetenv(c.variable);
  }
}

// What stands where kelvo.ini should be is read only when it is a regular
// file (or a link to one): anything else counts as no file, and reading it
// never blocks.
TEST_F(SettingsPlaceTest, OnlyARegularFileIsRead) {
  fs::path directory = root / "settings";
  fs::create_directories(directory);
  ::setenv("KELVO_SETTINGS_DIR", directory.c_str(), 1);
  fs::path file = directory / "kelvo.ini";
  fs::path elsewhere = root / "elsewhere.ini";
  writeFile(elsewhere, {1, 2});
  fs::path pipe = root / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::function<void()> make;
    std::optional<Bytes> read;  // none: the defaults of a run without a file
  } cases[] = {
      {"a regular file",
       [&] {
         writeFile(file, {1, 1});
       },
       Bytes{1, 1}},
      {"a longer file, of which two bytes count",
       [&] {
         writeFile(file, {2, 1, 9, 9});
       },
       Bytes{2}},
      {"a link to a regular file", [&] { fs::create_symlink(elsewhere, file); }, Bytes{1, 2}},
      {"a named pipe without a writer", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, std::nullopt},
      {"a link to a named pipe", [&] { fs::create_symlink(pipe, file); }, std::nullopt},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", file); }, std::nullopt},
      {"a directory", [&] { fs::create_directory(file); }, std::nullopt},
      {"a link to nothing", [&] { fs::create_symlink(root / "nothing", file); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file);
    c.make();
    SaverSettings settings = loaded();
    if (c.read) {
      EXPECT_EQ(settings.displayMode, (*c.read)[0]);
      if (settings.displayMode == 1) {
        EXPECT_EQ(settings.pictureIndex, (*c.read)[1]);
      }
    } else {
      EXPECT_EQ(settings.displayMode, 1);
      EXPECT_EQ(settings.pictureIndex, defaultPictureIndex());
    }
  }
  EXPECT_EQ(readFile(elsewhere), (Bytes{1, 2}));

  // A directory whose kelvo.ini path does not fit is a missing file.
  std::string tooLong = (root / std::string(250, 'd')).string();
  EXPECT_EQ(readSettingsFile(tooLong).count, 0u);
  EXPECT_FALSE(saveSettingsFile(tooLong, settingsFileBytes({2, 0})));
}

// Saving writes a new file of its own and renames it over kelvo.ini: a link
// planted under any name is never written through, and a save that fails
// leaves the earlier file and nothing of its own.
TEST_F(SettingsPlaceTest, SavingNeverWritesThroughALinkAndLeavesNothingBehind) {
  fs::path directory = root / "settings";
  fs::path victim = root / "victim";
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> make;
    bool saves;
    std::vector<std::string> entriesAfter;  // besides kelvo.ini, what the folder holds
  } cases[] = {
      {"no file yet", [](const fs::path&) {}, true, {}},
      {"a longer file",
       [](const fs::path& file) {
         writeFile(file, {1, 2, 3, 4});
       },
       true,
       {}},
      {"a link planted as kelvo.ini.new",
       [&](const fs::path& file) { fs::create_symlink(victim, file.string() + ".new"); },
       true,
       {"kelvo.ini.new"}},
      {"kelvo.ini a link", [&](const fs::path& file) { fs::create_symlink(victim, file); }, true, {}},
      {"kelvo.ini a directory", [](const fs::path& file) { fs::create_directories(file / "occupied"); }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(directory);
    fs::create_directories(directory);
    writeFile(victim, {7, 7, 7});
    fs::path file = directory / "kelvo.ini";
    c.make(file);
    EXPECT_EQ(save(directory.string(), {1, 1}), c.saves);
    EXPECT_EQ(readFile(victim), (Bytes{7, 7, 7}));
    if (c.saves) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
      EXPECT_EQ(readFile(file), (Bytes{1, 1}));
      EXPECT_EQ(permissions(file) & 0077, 0u);
    }
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
      if (entry.path().filename() != "kelvo.ini") entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, c.entriesAfter);
    for (const std::string& entry : c.entriesAfter) EXPECT_TRUE(fs::is_symlink(directory / entry));
  }
}

}  // namespace
