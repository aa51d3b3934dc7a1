// The user's own picture that the Linux settings dialog keeps beside
// kelvo.ini: what a file there means, and saving it the safe way.
#include "ports/linux/files/saved_picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// The text goes out in binary and by its length, so a zero byte inside it reaches the file too.
// The stream follows a link at the path, so a test that plants one must not use this on it
// afterwards.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test works in a randomly named folder under the temporary directory, removed with all it
// holds when the test ends.
class SavedPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("kelvo-saved-picture-" + std::to_string(std::random_device{}()));
    fs::remove_all(folder);
    // create_directories returns true only when it makes something, so a leftover folder of that
    // name would fail here.
    ASSERT_TRUE(fs::create_directories(folder));
    file = folder / kSavedPictureFileName;
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder, file;
};

TEST_F(SavedPictureTest, ReadsOnePathOrSaysWhyNot) {
  // The limit is inclusive: a path of exactly this many bytes is read back whole, one more byte
  // gives no path and a problem.
  const std::string longest(kMostSavedPicturePathBytes, 'p');
  // Each make puts one kind of entry at the file's place. The zero byte case passes the length 10
  // (4 + 1 + 5 bytes) because a plain literal would end at the zero.
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string path;
    std::string problemHas;  // empty: no problem
  } cases[] = {
      {"no file", [] {}, "", ""},
      {"a path", [&] { writeText(file, "/home/ann/sea.jpg"); }, "/home/ann/sea.jpg", ""},
      {"spaces and letters beyond ASCII", [&] { writeText(file, "/home/ann/Mes images/été à Brno.png"); },
       "/home/ann/Mes images/été à Brno.png", ""},
      {"a newline at the end, as an editor leaves it", [&] { writeText(file, "/p/a.png\n"); }, "/p/a.png", ""},
      {"the longest path", [&] { writeText(file, longest); }, longest, ""},
      {"a byte longer", [&] { writeText(file, longest + "p"); }, "", "longer than 4096 bytes"},
      {"empty", [&] { writeText(file, ""); }, "", "names no file"},
      {"a zero byte", [&] { writeText(file, std::string("/p/a\0b.png", 10)); }, "", "names no file"},
      {"a directory", [&] { fs::create_directory(file); }, "", "it is a directory"},
      {"a named pipe, never waited on", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "", "not a regular file"},
      {"a link to nothing", [&] { fs::create_symlink(folder / "nothing", file); }, "", "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes a link itself, not its target, and a directory too, so no case sees the one before
    // it.
    fs::remove_all(file);
    c.make();
    SavedPicture saved = readSavedPicture(folder.string());
    EXPECT_EQ(saved.path, c.path);
    if (c.problemHas.empty()) {
      EXPECT_EQ(saved.problem, "");
    } else {
      // A problem gives the reason and the file's full path, all on one line.
      EXPECT_NE(saved.problem.find(c.problemHas), std::string::npos) << saved.problem;
      EXPECT_NE(saved.problem.find(file.string()), std::string::npos) << saved.problem;
      EXPECT_EQ(saved.problem.find('\n'), std::string::npos);
    }
  }
  EXPECT_EQ(readSavedPicture("").path, "");
}

// Saved as kelvo.ini is: the exact bytes, never through a planted link, the
// earlier choice kept when the save fails; an empty path removes the choice.
TEST_F(SavedPictureTest, SavesSafelyAndClears) {
  const std::string path = "/home/ann/Mes images/été.png";
  fs::path victim = folder / "victim";
  writeText(victim, "kept");

  fs::create_symlink(victim, file);
  ASSERT_TRUE(saveSavedPicture(folder.string(), path));
  // symlink_status does not follow links, so a regular file here means the link was replaced.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  EXPECT_EQ(readText(file), path);
  EXPECT_EQ(readText(victim), "kept");
  EXPECT_EQ(readSavedPicture(folder.string()).path, path);

  ASSERT_TRUE(saveSavedPicture(folder.string(), ""));
  // A plain exists would follow a link and miss a dangling one.
  EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
  EXPECT_TRUE(saveSavedPicture(folder.string(), "")) << "clearing what is not there";

  // Saving does not make a missing folder; the count below would show it.
  EXPECT_FALSE(saveSavedPicture((folder / "missing").string(), path));
  EXPECT_FALSE(saveSavedPicture("", path));
  // The choice was cleared above, so a leftover temporary file would raise the count to 2.
  int entries = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1) << "only the victim, nothing half-saved";
}

}  // namespace
