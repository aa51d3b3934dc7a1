// Where the Linux port keeps kelvo.ini: its own folder in the configuration
// directory, the file at the earlier place still read while the folder holds
// none, saving always into the folder, and KELVO_SETTINGS_DIR over all.
#include "ports/files/settings_directory.h"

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
#include <utility>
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

// One environment and the kelvo.ini files already there. A variable is
// unset (nullptr), empty or set; a value, a file or a directory starting
// with '/' is a place under the test's root, anything else is as written.
struct PlaceCase {
  const char* name;
  const char* override;    // KELVO_SETTINGS_DIR
  const char* configHome;  // XDG_CONFIG_HOME
  const char* home;        // HOME
  std::vector<std::pair<const char*, Bytes>> files;
  const char* reads;       // where kelvo.ini is read from; "" for nowhere
  SaverSettings expected;  // displayMode 0: the defaults of a run without a file
  const char* saves;       // where saving makes its folder and writes; "" for nowhere
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class SettingsPlacesTest : public SettingsPlaceTest, public testing::WithParamInterface<PlaceCase> {
 protected:
  std::string place(const char* value) const { return value[0] == '/' ? root.string() + value : std::string(value); }
  void set(const char* name, const char* value) const {
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, place(value).c_str(), 1);
    }
  }
};

TEST_P(SettingsPlacesTest, OverrideElseTheFolderElseTheOldPlace) {
  const PlaceCase& c = GetParam();
  set("KELVO_SETTINGS_DIR", c.override);
  set("XDG_CONFIG_HOME", c.configHome);
  set("HOME", c.home);
  for (const auto& [file, bytes] : c.files) writeFile(place(file), bytes);

  EXPECT_EQ(findSettingsDirectory(), place(c.reads));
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

  fs::path folder = place(c.saves);
  bool folderExisted = fs::exists(folder);
  bool parentExisted = fs::exists(folder.parent_path());
  std::string savingDirectory = makeSettingsDirectory();
  EXPECT_EQ(savingDirectory, place(c.saves));
  if (folder.empty()) {
    EXPECT_FALSE(save(savingDirectory, {2, 0}));
  } else {
    // Made private to the user, as configuration directories are.
    if (!folderExisted) {
      EXPECT_EQ(permissions(folder), 0700u);
    }
    if (!parentExisted) {
      EXPECT_EQ(permissions(folder.parent_path()), 0700u);
    }
    ASSERT_TRUE(save(savingDirectory, {2, 0}));
    EXPECT_EQ(readFile(folder / "kelvo.ini"), Bytes{2});
    EXPECT_EQ(findSettingsDirectory(), place(c.saves));
    EXPECT_EQ(loaded().displayMode, 2);
  }
  // Files elsewhere stay as they were, and no longer count.
  for (const auto& [file, bytes] : c.files) {
    if (fs::path(place(file)) != folder / "kelvo.ini") {
      EXPECT_EQ(readFile(place(file)), bytes) << file;
    }
  }
  EXPECT_FALSE(fs::exists("relative"));
}

INSTANTIATE_TEST_SUITE_P(
    Linux, SettingsPlacesTest,
    testing::Values(
        // $XDG_CONFIG_HOME/kelvo, else the configuration directory itself
        // while only it holds a file.
        PlaceCase{"neither", nullptr, "/xdg", "/home", {}, "/xdg/kelvo", {0, 0}, "/xdg/kelvo"},
        PlaceCase{"onlyOld", nullptr, "/xdg", "/home", {{"/xdg/kelvo.ini", {1, 1}}}, "/xdg", {1, 1}, "/xdg/kelvo"},
        PlaceCase{"onlyNew",
                  nullptr,
                  "/xdg",
                  "/home",
                  {{"/xdg/kelvo/kelvo.ini", {1, 2}}},
                  "/xdg/kelvo",
                  {1, 2},
                  "/xdg/kelvo"},
        PlaceCase{"both",
                  nullptr,
                  "/xdg",
                  "/home",
                  {{"/xdg/kelvo/kelvo.ini", {1, 2}}, {"/xdg/kelvo.ini", {1, 1}}},
                  "/xdg/kelvo",
                  {1, 2},
                  "/xdg/kelvo"},
        // An empty file in the folder is still the folder's file.
        PlaceCase{"emptyNew",
                  nullptr,
                  "/xdg",
                  "/home",
                  {{"/xdg/kelvo/kelvo.ini", {}}, {"/xdg/kelvo.ini", {1, 1}}},
                  "/xdg/kelvo",
                  {0, 0},
                  "/xdg/kelvo"},
        // ~/.config without $XDG_CONFIG_HOME.
        PlaceCase{"homeNeither", nullptr, nullptr, "/home", {}, "/home/.config/kelvo", {0, 0}, "/home/.config/kelvo"},
        PlaceCase{"homeOnlyOld",
                  nullptr,
                  nullptr,
                  "/home",
                  {{"/home/.config/kelvo.ini", {1, 2}}},
                  "/home/.config",
                  {1, 2},
                  "/home/.config/kelvo"},
        PlaceCase{"homeOnlyNew",
                  nullptr,
                  nullptr,
                  "/home",
                  {{"/home/.config/kelvo/kelvo.ini", {1, 0}}},
                  "/home/.config/kelvo",
                  {1, 0},
                  "/home/.config/kelvo"},
        PlaceCase{"homeBoth",
                  nullptr,
                  nullptr,
                  "/home",
                  {{"/home/.config/kelvo/kelvo.ini", {2}}, {"/home/.config/kelvo.ini", {1, 1}}},
                  "/home/.config/kelvo",
                  {2, 0},
                  "/home/.config/kelvo"},
        // An empty variable counts as unset.
        PlaceCase{"emptyConfigHome", nullptr, "", "/home", {}, "/home/.config/kelvo", {0, 0}, "/home/.config/kelvo"},
        PlaceCase{"emptyOverride", "", "/xdg", "/home", {}, "/xdg/kelvo", {0, 0}, "/xdg/kelvo"},
        // Only absolute paths count; a relative one would depend on where
        // the saver happens to be started.
        PlaceCase{"relativeConfigHomeOnlyOld",
                  nullptr,
                  "relative/config",
                  "/home",
                  {{"/home/.config/kelvo.ini", {1, 1}}},
                  "/home/.config",
                  {1, 1},
                  "/home/.config/kelvo"},
        // The override over all, files at the other places or not.
        PlaceCase{"overrideOverConfigHome",
                  "/override",
                  "/xdg",
                  "/home",
                  {{"/xdg/kelvo/kelvo.ini", {1, 2}}, {"/xdg/kelvo.ini", {1, 1}}},
                  "/override",
                  {0, 0},
                  "/override"},
        PlaceCase{"overrideOverHome",
                  "/override",
                  nullptr,
                  "/home",
                  {{"/home/.config/kelvo/kelvo.ini", {1, 2}}, {"/home/.config/kelvo.ini", {1, 1}}},
                  "/override",
                  {0, 0},
                  "/override"},
        PlaceCase{"overrideHoldingAFile",
                  "/override",
                  "/xdg",
                  "/home",
                  {{"/override/kelvo.ini", {1, 1}}, {"/xdg/kelvo/kelvo.ini", {1, 2}}},
                  "/override",
                  {1, 1},
                  "/override"},
        PlaceCase{"overrideAlone", "/override", nullptr, nullptr, {}, "/override", {0, 0}, "/override"},
        // Neither a home nor an absolute configuration directory: no
        // directory, and no settings file.
        PlaceCase{"noHome", nullptr, nullptr, nullptr, {}, "", {0, 0}, ""},
        PlaceCase{"emptyHome", nullptr, nullptr, "", {}, "", {0, 0}, ""},
        PlaceCase{"allEmpty", "", "", "", {}, "", {0, 0}, ""},
        PlaceCase{"noHomeRelativeConfigHome", nullptr, "relative", nullptr, {}, "", {0, 0}, ""}),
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
