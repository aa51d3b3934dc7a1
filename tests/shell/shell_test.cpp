// The shell against the scripted platform: the command letter and dispatch,
// the saver run's order and frame loop, the saver window's input rules, and
// the setup dialog.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "render/pictures.h"
#include "run/saver_run.h"
#include "settings/settings.h"

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

namespace {

WindowMessage toSaver(uint32_t message, MessageParam wParam = 0, MessageLong lParam = 0) {
  return WindowMessage{fakeSaverWindow(), message, wParam, lParam};
}

WindowMessage quitMessage(MessageParam exitCode) { return WindowMessage{nullptr, kWmQuit, exitCode, 0}; }

MessageLong position(uint16_t x, uint16_t y) { return static_cast<MessageLong>(x | (uint32_t{y} << 16)); }

// A platform, a display and a settings directory of the test's own.
class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    directory = fs::temp_directory_path() / ("kelvo-shell-" + std::to_string(std::random_device{}()));
    ASSERT_TRUE(fs::create_directory(directory));
    fake.settingsDirectory = directory.string();
  }
  void TearDown() override { fs::remove_all(directory); }

  void writeSettings(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(directory / "kelvo.ini", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> readSettings() const {
    std::ifstream in(directory / "kelvo.ini", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  int countCalls(const std::string& prefix) const {
    int count = 0;
    for (const std::string& call : fake.calls) count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }
  // The user at the setup dialog clicks these controls, in order.
  void clickAtDialog(std::vector<int> ids) {
    fake.userAtDialog = [this, ids](WindowHandle dialog) {
      for (int id : ids) fake.dialog->handleMessage(dialog, kWmCommand, static_cast<MessageParam>(id), 0);
    };
  }
  // The run the saver should make of the settings file as it stands, the
  // command line's choice and the user's picture, for the display to hold
  // each frame shown against. It computes its frames in whole plain passes.
  void expectFramesOf(BackgroundChoice choice, const Pixel* userPicture) {
    SaverSettings settings = applyBackgroundChoice(loadSettings(fake.readSettingsFile(), fake.now), choice);
    display.reference.emplace(
        setUpSaverRun(fake.now, settings, RunPictures{}, userPicture, plainFrameKernels()).value());
  }

  FakePlatform fake;
  FakeDisplay display{fake};
  fs::path directory;
};

// ---- Command letter and dispatch ----

struct LetterCase {
  const char* commandLine;
  char letter;
};

class CommandLetterTest : public testing::TestWithParam<LetterCase> {};

TEST_P(CommandLetterTest, TakesTheCharacterAtAFixedDistanceBehindThePath) {
  // A copy of exactly the string's size, so that a read past its end is
  // caught by the address sanitizer.
  std::string text = GetParam().commandLine;
  std::vector<char> exact(text.begin(), text.end());
  exact.push_back('\0');
  char* commandLine = new char[exact.size()];
  std::copy(exact.begin(), exact.end(), commandLine);
  EXPECT_EQ(readCommandLetter(commandLine), GetParam().letter);
  delete[] commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Shell, CommandLetterTest,
    testing::Values(LetterCase{"\"C:\\Program Files\\kelvo.scr\" /s", 's'}, LetterCase{"C:\\kelvo.scr /S", 'S'},
                    LetterCase{"\"C:\\kelvo.scr\" /c:1234", 'c'}, LetterCase{"C:\\kelvo.scr -c", 'c'},
                    LetterCase{"\"C:\\kelvo.scr\" /p 1234", 'p'}, LetterCase{"\"C:\\kelvo.scr\"", '\0'},
                    LetterCase{"C:\\kelvo.scr", '\0'}, LetterCase{"C:\\kelvo.scr s", '\0'},
                    LetterCase{"C:\\kelvo.scr  /s", '/'}, LetterCase{"\"C:\\kelvo.scr\" /", '\0'},
                    LetterCase{"\"C:\\kelvo.scr", '\0'}, LetterCase{"\"\"", '\0'}, LetterCase{"", '\0'},
                    LetterCase{"kelvo /a", 'a'}, LetterCase{"\"a b\"x/s", 's'}));

struct DispatchCase {
  const char* commandLine;
  WithoutLetter withoutLetter;
  const char* firstCall;  // null: the program touches nothing
};

class DispatchTest : public ShellTest, public testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, RunsSetupSaverOrNothingAndEndsWithZero) {
  display.openSucceeds = false;
  // Cancel at once, should the setup run.
  clickAtDialog({kIdCancel});
  EXPECT_EQ(runProgram(fake, display, GetParam().commandLine, GetParam().withoutLetter), 0);
  if (GetParam().firstCall == nullptr) {
    EXPECT_EQ(fake.calls, Calls{});
  } else {
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ(fake.calls.front(), GetParam().firstCall);
    // One process does one of the two, once.
    EXPECT_EQ(countCalls("open"), GetParam().firstCall == std::string("userPictureForRun") ? 1 : 0);
    EXPECT_EQ(countCalls("runDialog"), GetParam().firstCall == std::string("createOwner") ? 1 : 0);
  }
}

constexpr WithoutLetter kSaver = WithoutLetter::runsSaver;
constexpr WithoutLetter kSetup = WithoutLetter::opensSetup;

// Only a command line without a letter depends on what none asks for.
INSTANTIATE_TEST_SUITE_P(
    Shell, DispatchTest,
    testing::Values(
        DispatchCase{"kelvo /c", kSaver, "createOwner"}, DispatchCase{"kelvo /C", kSaver, "createOwner"},
        DispatchCase{"kelvo /c:4711", kSaver, "createOwner"}, DispatchCase{"\"kelvo\" -c", kSaver, "createOwner"},
        DispatchCase{"kelvo /s", kSaver, "userPictureForRun"}, DispatchCase{"kelvo /S", kSaver, "userPictureForRun"},
        DispatchCase{"kelvo", kSaver, "userPictureForRun"}, DispatchCase{"\"kelvo\"", kSaver, "userPictureForRun"},
        DispatchCase{"kelvo /p 123", kSaver, nullptr}, DispatchCase{"kelvo /a", kSaver, nullptr},
        DispatchCase{"kelvo  /s", kSaver, nullptr}, DispatchCase{"kelvo /x", kSaver, nullptr},
        DispatchCase{"kelvo", kSetup, "createOwner"}, DispatchCase{"\"kelvo\"", kSetup, "createOwner"},
        DispatchCase{"kelvo /", kSetup, "createOwner"}, DispatchCase{"kelvo /c", kSetup, "createOwner"},
        DispatchCase{"kelvo /s", kSetup, "userPictureForRun"}, DispatchCase{"kelvo /p 123", kSetup, nullptr},
        DispatchCase{"kelvo  /s", kSetup, nullptr}));

TEST_F(ShellTest, SaverExitCodeIsWhatTheRunReturns) {
  fake.arrivals[0] = {toSaver(kWmKeyDown, 'A')};
  EXPECT_EQ(runProgram(fake, display, "kelvo /s", WithoutLetter::runsSaver), 0x41);
}

TEST_F(ShellTest, SetupOpensOnTheStoredChoice) {
  writeSettings({2});
  clickAtDialog({kIdCancel});
  EXPECT_EQ(runProgram(fake, display, "kelvo /c", WithoutLetter::opensSetup), 0);
  EXPECT_EQ(fake.buttonChecks, (std::map<int, bool>{{1003, false}, {1004, false}, {1005, false}, {1006, true}}));
}

// ---- Saver run and frame loop ----

TEST_F(ShellTest, RunOrderFromSetUpToTearDown) {
  fake.arrivals[1] = {quitMessage(7)};
  EXPECT_EQ(runSaver(fake, display), 7);
  EXPECT_EQ(fake.calls, (Calls{"userPictureForRun", "hideCursor", "open k.e.l.v.o 512x384x32",  //
                               "wait", "present", "peek none",                                  //
                               "wait", "present", "peek 0x0012", "dispatch 0x0012",             //
                               "close"}));
  for (const PresentedFrame& frame : display.frames) EXPECT_TRUE(frame.borderBlack);
}

// The frames shown are those of the run that the settings file, the command
// line's background and the port's picture of the user's describe, seeded
// with the calendar time, one per frame, in order: each equals the frame of
// a reference run stepped in whole plain passes beside the loop.
struct FramesCase {
  const char* name;
  std::vector<uint8_t> file;  // empty: no settings file
  BackgroundChoice choice;
  bool userPicture;
};

class FramesTest : public ShellTest, public testing::WithParamInterface<FramesCase> {};

TEST_P(FramesTest, AreThoseOfTheRunTheInputsDescribe) {
  const FramesCase& c = GetParam();
  if (!c.file.empty()) writeSettings(c.file);
  std::vector<uint32_t> picture(kCellCount);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
  fake.userPicture = c.userPicture ? picture.data() : nullptr;
  fake.background = c.choice;
  expectFramesOf(c.choice, fake.userPicture);
  // A run that ignored any one of the inputs shows other frames from the first on.
  fake.arrivals[5] = {quitMessage(0)};
  EXPECT_EQ(runSaver(fake, display), 0);
  ASSERT_EQ(display.frames.size(), 6u);
  for (size_t i = 0; i < display.frames.size(); ++i) EXPECT_TRUE(display.frames[i].sameAsReference) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Shell, FramesTest,
                         testing::Values(FramesCase{"Checkers", {1, 1}, BackgroundChoice::fromSettingsFile, false},
                                         FramesCase{"Cycle", {2}, BackgroundChoice::fromSettingsFile, false},
                                         FramesCase{"NoFile", {}, BackgroundChoice::fromSettingsFile, false},
                                         FramesCase{"CommandLineOverFile", {1, 1}, BackgroundChoice::norvaLogo, false},
                                         FramesCase{"CommandLineCycle", {1, 0}, BackgroundChoice::cycle, false},
                                         FramesCase{"UserPicture", {1, 1}, BackgroundChoice::fromSettingsFile, true},
                                         FramesCase{
                                             "UserPictureInTheCycle", {2}, BackgroundChoice::fromSettingsFile, true}),
                         [](const testing::TestParamInfo<FramesCase>& info) { return std::string(info.param.name); });

// The reference above can tell the inputs apart: the frames of a run differ
// with each of them.
TEST_F(ShellTest, TheReferenceRunTellsTheInputsApart) {
  std::vector<uint32_t> picture(kCellCount, 0x123456);
  auto firstFrame = [&](SaverSettings settings, const Pixel* userPicture, uint32_t now) {
    SaverRun run = setUpSaverRun(now, settings, RunPictures{}, userPicture, plainFrameKernels()).value();
    computeFrameStraight(run);
    return std::vector<Pixel>(run.frame->pixel, run.frame->pixel + kCellCount);
  };
  std::vector<Pixel> checkers = firstFrame({1, 1}, nullptr, fake.now);
  EXPECT_NE(checkers, firstFrame({1, 2}, nullptr, fake.now));
  EXPECT_NE(checkers, firstFrame({2, 1}, nullptr, fake.now));
  EXPECT_NE(checkers, firstFrame({1, 1}, picture.data(), fake.now));
}

TEST_F(ShellTest, FailedOpenGivesNoFrameAndReturnsZero) {
  display.openSucceeds = false;
  fake.arrivals[0] = {toSaver(kWmKeyDown, 'A')};
  EXPECT_EQ(runSaver(fake, display), 0);
  EXPECT_EQ(fake.calls, (Calls{"userPictureForRun", "hideCursor", "open k.e.l.v.o 512x384x32", "close"}));
  EXPECT_TRUE(display.frames.empty());
}

struct EndingCase {
  const char* name;
  WindowMessage message;  // arrives before frame 2's message step
  int frames;             // frames shown in all
  int exitCode;
};

class EndingTest : public ShellTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, RunEndsAfterTheFrameThatTookTheMessage) {
  fake.arrivals[2] = {GetParam().message};
  // Should the message not end the run, this one will, with its own code.
  fake.arrivals[6] = {quitMessage(99)};
  EXPECT_EQ(runSaver(fake, display), GetParam().exitCode);
  EXPECT_EQ(display.frames.size(), static_cast<size_t>(GetParam().frames));
  EXPECT_EQ(fake.calls.back(), "close");
}

INSTANTIATE_TEST_SUITE_P(
    Shell, EndingTest,
    testing::Values(EndingCase{"Quit", quitMessage(0), 3, 0}, EndingCase{"QuitWithCode", quitMessage(42), 3, 42},
                    EndingCase{"KeyA", toSaver(kWmKeyDown, 0x41), 3, 0x41},
                    EndingCase{"Escape", toSaver(kWmKeyDown, 0x1B), 3, 0x1B},
                    EndingCase{"LeftButton", toSaver(kWmLButtonDown, 1, position(256, 192)), 3, 1},
                    EndingCase{"MoveFarAway", toSaver(kWmMouseMove, 0, position(0, 0)), 3, 0},
                    // The window's destruction posts a quit, taken in the next frame.
                    EndingCase{"Destroy", toSaver(kWmDestroy), 4, 0},
                    // Neither ends the run; the quit of frame 6 does.
                    EndingCase{"MoveInCentreBox", toSaver(kWmMouseMove, 0, position(257, 193)), 7, 99},
                    EndingCase{"AltKey", toSaver(kWmSysKeyDown, 0x41), 7, 99}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, TenQueuedMessagesTakeTenFrames) {
  for (int i = 0; i < 10; ++i) fake.arrivals[0].push_back(toSaver(kWmKeyUp, static_cast<MessageParam>(0x30 + i)));
  fake.arrivals[11] = {quitMessage(0)};
  EXPECT_EQ(runSaver(fake, display), 0);
  Calls messageSteps;
  for (const std::string& call : fake.calls)
    if (call.rfind("peek", 0) == 0) messageSteps.push_back(call);
  Calls expected(10, "peek 0x0101");
  expected.push_back("peek none");
  expected.push_back("peek 0x0012");
  EXPECT_EQ(messageSteps, expected);
  EXPECT_EQ(display.frames.size(), 12u);
  EXPECT_EQ(countCalls("default saver 0x0101"), 10);
}

// ---- Saver window ----

struct InputCase {
  uint32_t message;
  MessageParam wParam;
  MessageLong lParam;
  int raise;  // what quitRequested goes up by
};

class SaverWindowTest : public ShellTest, public testing::WithParamInterface<InputCase> {};

TEST_P(SaverWindowTest, RaisesQuitAndPassesEveryMessageOn) {
  const InputCase& input = GetParam();
  SaverWindow window(fake);
  MessageLong result = window.handleMessage(fakeSaverWindow(), input.message, input.wParam, input.lParam);
  EXPECT_EQ(window.quitRequested, input.raise);
  EXPECT_EQ(result, 0x5A5A);  // the default procedure's
  EXPECT_EQ(fake.calls, (Calls{"default saver " + hex(input.message) + " " + std::to_string(input.wParam) + " " +
                               std::to_string(input.lParam)}));
}

INSTANTIATE_TEST_SUITE_P(
    Shell, SaverWindowTest,
    testing::Values(
        // Inside the centre box, bounds included.
        InputCase{kWmMouseMove, 0, position(256, 192), 0}, InputCase{kWmMouseMove, 0, position(254, 191), 0},
        InputCase{kWmMouseMove, 0, position(257, 193), 0}, InputCase{kWmMouseMove, 0, position(254, 193), 0},
        InputCase{kWmMouseMove, 0, position(257, 191), 0},
        // Outside on one axis, then on both.
        InputCase{kWmMouseMove, 0, position(253, 192), 1}, InputCase{kWmMouseMove, 0, position(258, 192), 1},
        InputCase{kWmMouseMove, 0, position(256, 190), 1}, InputCase{kWmMouseMove, 0, position(256, 194), 1},
        InputCase{kWmMouseMove, 0, position(0, 0), 2}, InputCase{kWmMouseMove, 1, position(511, 383), 2},
        // A negative coordinate reads as a large unsigned one.
        InputCase{kWmMouseMove, 0, position(0xFFFF, 192), 1}, InputCase{kWmMouseMove, 0, position(256, 0xFFFE), 1},
        // Presses count, releases, characters and system keys do not.
        InputCase{kWmKeyDown, 0x41, 1, 1}, InputCase{kWmKeyUp, 0x41, 1, 0}, InputCase{kWmChar, 'a', 1, 0},
        InputCase{kWmSysKeyDown, 0x79, 1, 0}, InputCase{kWmLButtonDown, 1, position(256, 192), 1},
        InputCase{kWmRButtonDown, 2, position(256, 192), 1}, InputCase{kWmMButtonDown, 0x10, position(256, 192), 1},
        InputCase{kWmLButtonUp, 0, position(256, 192), 0}, InputCase{0x0205, 0, position(256, 192), 0},
        InputCase{0x0208, 0, position(256, 192), 0}, InputCase{0x020A, 0, 0, 0}, InputCase{kWmClose, 0, 0, 0}));

TEST_F(ShellTest, DestroyedSaverWindowPostsQuitWithZero) {
  SaverWindow window(fake);
  window.handleMessage(fakeSaverWindow(), kWmDestroy, 0, 0);
  EXPECT_EQ(window.quitRequested, 0);
  EXPECT_EQ(fake.calls, (Calls{"postQuit 0", "default saver 0x0002 0 0"}));
}

// ---- Setup dialog ----

const Calls kCheckKelvo = {"check 1003 on", "check 1004 off", "check 1005 off", "check 1006 off"};
const Calls kCheckCheckers = {"check 1003 off", "check 1004 on", "check 1005 off", "check 1006 off"};
const Calls kCheckNorva = {"check 1003 off", "check 1004 off", "check 1005 on", "check 1006 off"};
const Calls kCheckCycle = {"check 1003 off", "check 1004 off", "check 1005 off", "check 1006 on"};
const Calls kClose = {"endDialog dialog 0", "destroy dialog", "destroy owner", "postQuit 0",
                      "default owner 0x0002 0 0"};
const std::vector<uint8_t> kUntouched = {0xEE, 0xEE};  // the file as the fixture leaves it

Calls concat(const Calls& a, const Calls& b) {
  Calls all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

struct DialogCase {
  const char* name;
  SaverSettings before;
  uint32_t message;
  int id;
  int notification;
  Calls calls;
  SaverSettings after;
  std::vector<uint8_t> file;
};

class DialogTest : public ShellTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(DialogTest, DoesWhatTheCommandSays) {
  const DialogCase& row = GetParam();
  writeSettings(kUntouched);
  SetupOwner owner(fake);
  fake.ownerWindow = &owner;
  SetupDialog dialog(fake, row.before, fakeOwnerWindow());
  MessageParam wParam = static_cast<MessageParam>(row.id) | (static_cast<MessageParam>(row.notification) << 16);
  EXPECT_EQ(dialog.handleMessage(fakeDialogWindow(), row.message, wParam, 0), 0);
  EXPECT_EQ(fake.calls, row.calls);
  EXPECT_EQ(dialog.settings.displayMode, row.after.displayMode);
  EXPECT_EQ(dialog.settings.pictureIndex, row.after.pictureIndex);
  EXPECT_EQ(readSettings(), row.file);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, DialogTest,
    testing::Values(DialogCase{"InitKelvo", {1, 0}, kWmInitDialog, 0, 0, kCheckKelvo, {1, 0}, kUntouched},
                    DialogCase{"InitCheckers", {1, 1}, kWmInitDialog, 0, 0, kCheckCheckers, {1, 1}, kUntouched},
                    DialogCase{"InitNorva", {1, 2}, kWmInitDialog, 0, 0, kCheckNorva, {1, 2}, kUntouched},
                    DialogCase{"InitCycle", {2, 1}, kWmInitDialog, 0, 0, kCheckCycle, {2, 1}, kUntouched},
                    DialogCase{"InitUnknownPicture", {1, 7}, kWmInitDialog, 0, 0, {}, {1, 7}, kUntouched},
                    DialogCase{"OkSavesPicture", {1, 1}, kWmCommand, kIdOk, 0, kClose, {1, 1}, {1, 1}},
                    DialogCase{"OkSavesCycle", {2, 2}, kWmCommand, kIdOk, 0, kClose, {2, 2}, {2}},
                    DialogCase{"OkWritesUnknownIndexBack", {1, 7}, kWmCommand, kIdOk, 0, kClose, {1, 7}, {1, 7}},
                    DialogCase{"OkNotClicked", {1, 1}, kWmCommand, kIdOk, 1, {}, {1, 1}, kUntouched},
                    DialogCase{"Cancel", {1, 1}, kWmCommand, kIdCancel, 0, kClose, {1, 1}, kUntouched},
                    DialogCase{"CancelAnyNotification", {2, 0}, kWmCommand, kIdCancel, 5, kClose, {2, 0}, kUntouched},
                    DialogCase{"ClickKelvo", {2, 0}, kWmCommand, kIdKelvo, 0, kCheckKelvo, {1, 0}, kUntouched},
                    DialogCase{"ClickCheckers", {1, 0}, kWmCommand, kIdCheckers, 0, kCheckCheckers, {1, 1}, kUntouched},
                    DialogCase{"ClickNorva", {1, 7}, kWmCommand, kIdNorvaLogo, 0, kCheckNorva, {1, 2}, kUntouched},
                    DialogCase{"ClickCycle", {1, 2}, kWmCommand, kIdCycleImages, 0, kCheckCycle, {2, 0}, kUntouched},
                    DialogCase{"KelvoNotClicked", {1, 2}, kWmCommand, kIdKelvo, 1, kCheckNorva, {1, 2}, kUntouched},
                    DialogCase{
                        "CycleNotClicked", {1, 1}, kWmCommand, kIdCycleImages, 5, kCheckCheckers, {1, 1}, kUntouched},
                    DialogCase{"FirstDot", {1, 1}, kWmCommand, kIdFirstDot, 0, kCheckCheckers, {1, 1}, kUntouched},
                    DialogCase{"LastDot", {2, 0}, kWmCommand, kIdLastDot, 3, kCheckCycle, {2, 0}, kUntouched},
                    DialogCase{"DotWithUnknownPicture", {1, 9}, kWmCommand, 1020, 0, {}, {1, 9}, kUntouched},
                    DialogCase{"IdAfterTheDots", {1, 1}, kWmCommand, kIdLastDot + 1, 0, {}, {1, 1}, kUntouched},
                    DialogCase{"IdBeforeThePictures", {1, 1}, kWmCommand, kIdKelvo - 1, 0, {}, {1, 1}, kUntouched},
                    DialogCase{"IdZero", {1, 1}, kWmCommand, 0, 0, {}, {1, 1}, kUntouched},
                    DialogCase{"OtherMessage", {1, 1}, kWmKeyDown, kIdOk, 0, {}, {1, 1}, kUntouched},
                    DialogCase{"DestroyMessage", {1, 1}, kWmDestroy, 0, 0, {}, {1, 1}, kUntouched}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, AboutShowsANoticeAndKeepsTheDialogOpen) {
  SetupDialog dialog(fake, {1, 0}, fakeOwnerWindow());
  for (int i = 0; i < 3; ++i) dialog.handleMessage(fakeDialogWindow(), kWmCommand, kIdAbout, 0);
  ASSERT_EQ(fake.calls.size(), 3u);
  for (const std::string& call : fake.calls) EXPECT_EQ(call.rfind("messageBox dialog About: ", 0), 0u) << call;
  EXPECT_FALSE(fake.dialogEnded);
}

TEST_F(ShellTest, OkWhenTheFileCannotBeWrittenTellsAndCloses) {
  fake.settingsDirectory = (directory / "missing" / "deeper").string();
  SetupOwner owner(fake);
  fake.ownerWindow = &owner;
  SetupDialog dialog(fake, {1, 0}, fakeOwnerWindow());
  dialog.handleMessage(fakeDialogWindow(), kWmCommand, kIdOk, 0);
  EXPECT_EQ(fake.calls, concat({"messageBox none ERROR: could not write kelvo.ini file"}, kClose));
}

struct SetupRunCase {
  const char* name;
  std::vector<uint8_t> fileBefore;
  std::vector<int> clicks;  // control ids, in order; the last one ends the dialog
  std::vector<uint8_t> fileAfter;
};

class SetupRunTest : public ShellTest, public testing::WithParamInterface<SetupRunCase> {};

TEST_P(SetupRunTest, ClicksReachTheFileOnlyThroughOk) {
  writeSettings(GetParam().fileBefore);
  clickAtDialog(GetParam().clicks);
  EXPECT_EQ(runSetup(fake, loadSettings(fake.readSettingsFile(), fake.now)), 0);
  EXPECT_EQ(readSettings(), GetParam().fileAfter);
  // The run ends on the quit that the owner's destruction posts.
  EXPECT_EQ(fake.calls.back(), "get 0x0012");
  EXPECT_TRUE(fake.queue.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Shell, SetupRunTest,
    testing::Values(SetupRunCase{"CheckersOk", {1, 0}, {kIdCheckers, kIdOk}, {1, 1}},
                    SetupRunCase{"CycleOk", {1, 0}, {kIdCycleImages, kIdOk}, {2}},
                    SetupRunCase{"CycleThenKelvoOk", {1, 2}, {kIdCycleImages, kIdKelvo, kIdOk}, {1, 0}},
                    SetupRunCase{"DotsAndAboutChangeNothing", {1, 2}, {1007, kIdAbout, 1019, 1031, kIdOk}, {1, 2}},
                    SetupRunCase{"CheckersCancel", {1, 0}, {kIdCheckers, kIdCancel}, {1, 0}},
                    SetupRunCase{"CycleCancel", {1, 2}, {kIdCycleImages, kIdCancel}, {1, 2}}),
    [](const testing::TestParamInfo<SetupRunCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, SetupWhoseDialogCannotOpenStillEnds) {
  fake.dialogOpens = false;
  EXPECT_EQ(runSetup(fake, {1, 0}), 0);
  EXPECT_EQ(fake.calls, (Calls{"createOwner", "runDialog owner", "destroy owner", "postQuit 0",
                               "default owner 0x0002 0 0", "get 0x0012"}));
}

}  // namespace
