// The shell against the scripted platform: the command letter and dispatch,
// the saver run's steps, the input rules, and the setup dialog's model.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "render/pictures.h"
#include "run/saver_run.h"
#include "settings/settings.h"
#include "shell/setup.h"

namespace fs = std::filesystem;

namespace {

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
  // The run the saver should make of the settings file as it stands, the
  // command line's choice and the user's picture, for the display to hold
  // each frame shown against. It computes its frames in whole plain passes.
  void expectFramesOf(BackgroundChoice choice, const Pixel* userPicture) {
    SaverSettings settings = applyBackgroundChoice(loadSettings(fake.readSettingsFile(), fake.now), choice);
    display.reference.emplace(
        setUpSaverRun(fake.now, settings, RunPictures{}, userPicture, plainFrameKernels()).value());
  }

  FakePlatform fake;
  FakeDisplay display;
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

enum class Ran : uint8_t { nothing, setup, saver };

struct DispatchCase {
  const char* commandLine;
  WithoutLetter withoutLetter;
  Ran ran;
};

class DispatchTest : public ShellTest, public testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, RunsSetupSaverOrNothingAndEndsWithZero) {
  display.openSucceeds = false;
  // Cancel at once, should the setup run.
  fake.clicks = {kIdCancel};
  EXPECT_EQ(runProgram(fake, display, readCommandLetter(GetParam().commandLine), GetParam().withoutLetter), 0);
  // One process does one of the two, once; any other letter touches nothing.
  EXPECT_EQ(fake.dialogShown, GetParam().ran == Ran::setup);
  EXPECT_EQ(display.opened, GetParam().ran == Ran::saver);
  EXPECT_EQ(fake.userPictureAsked, GetParam().ran == Ran::saver);
  EXPECT_EQ(fake.cursorHidden, GetParam().ran == Ran::saver);
}

constexpr WithoutLetter kSaver = WithoutLetter::runsSaver;
constexpr WithoutLetter kSetup = WithoutLetter::opensSetup;

// Only a command line without a letter depends on what none asks for.
INSTANTIATE_TEST_SUITE_P(
    Shell, DispatchTest,
    testing::Values(DispatchCase{"kelvo /c", kSaver, Ran::setup}, DispatchCase{"kelvo /C", kSaver, Ran::setup},
                    DispatchCase{"kelvo /c:4711", kSaver, Ran::setup}, DispatchCase{"\"kelvo\" -c", kSaver, Ran::setup},
                    DispatchCase{"kelvo /s", kSaver, Ran::saver}, DispatchCase{"kelvo /S", kSaver, Ran::saver},
                    DispatchCase{"kelvo", kSaver, Ran::saver}, DispatchCase{"\"kelvo\"", kSaver, Ran::saver},
                    DispatchCase{"kelvo /p 123", kSaver, Ran::nothing}, DispatchCase{"kelvo /a", kSaver, Ran::nothing},
                    DispatchCase{"kelvo  /s", kSaver, Ran::nothing}, DispatchCase{"kelvo /x", kSaver, Ran::nothing},
                    DispatchCase{"kelvo", kSetup, Ran::setup}, DispatchCase{"\"kelvo\"", kSetup, Ran::setup},
                    DispatchCase{"kelvo /", kSetup, Ran::setup}, DispatchCase{"kelvo /c", kSetup, Ran::setup},
                    DispatchCase{"kelvo /s", kSetup, Ran::saver}, DispatchCase{"kelvo /p 123", kSetup, Ran::nothing},
                    DispatchCase{"kelvo  /s", kSetup, Ran::nothing}));

TEST_F(ShellTest, SaverExitCodeIsWhatTheRunReturns) {
  display.arrivals[0] = {keyPressed('A')};
  EXPECT_EQ(runProgram(fake, display, 's', WithoutLetter::runsSaver), 0x41);
}

TEST_F(ShellTest, SetupOpensOnTheStoredChoice) {
  writeSettings({2});
  fake.clicks = {kIdCancel};
  EXPECT_EQ(runProgram(fake, display, 'c', WithoutLetter::opensSetup), 0);
  ASSERT_EQ(fake.marksShown.size(), 1u);
  EXPECT_TRUE(fake.marksShown[0].shown);
  EXPECT_EQ(std::vector<bool>(fake.marksShown[0].checked, fake.marksShown[0].checked + 4),
            (std::vector<bool>{false, false, false, true}));
}

// ---- Saver run and its steps ----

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
  display.arrivals[5] = {windowClosed()};
  EXPECT_EQ(runSaver(fake, display), 0);
  ASSERT_EQ(display.frames.size(), 6u);
  for (size_t i = 0; i < display.frames.size(); ++i) {
    EXPECT_TRUE(display.frames[i].sameAsReference) << "frame " << i;
    EXPECT_TRUE(display.frames[i].borderBlack) << "frame " << i;
  }
  EXPECT_TRUE(fake.cursorHidden);
  EXPECT_TRUE(display.closed);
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
  display.arrivals[0] = {keyPressed('A')};
  EXPECT_EQ(runSaver(fake, display), 0);
  EXPECT_TRUE(display.frames.empty());
  EXPECT_TRUE(display.closed);
}

// Input that comes while the display opens counts as any other.
TEST_F(ShellTest, InputWhileOpeningEndsTheRunBeforeAnyFrame) {
  display.whileOpening = {buttonPressed(MouseButton::right, kRightButtonHeld)};
  EXPECT_EQ(runSaver(fake, display), 2);
  EXPECT_TRUE(display.frames.empty());
}

struct EndingCase {
  const char* name;
  SaverEvent event;  // arrives after frame 2 is shown
  int frames;        // frames shown in all
  int exitCode;
};

class EndingTest : public ShellTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, RunEndsAfterTheFrameAfterWhichTheEventCame) {
  display.arrivals[2] = {GetParam().event};
  // Should the event not end the run, this one will, with its own code.
  display.arrivals[6] = {windowClosed(99)};
  EXPECT_EQ(runSaver(fake, display), GetParam().exitCode);
  EXPECT_EQ(display.frames.size(), static_cast<size_t>(GetParam().frames));
  EXPECT_TRUE(display.closed);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, EndingTest,
    testing::Values(EndingCase{"Closed", windowClosed(), 3, 0}, EndingCase{"ClosedWithCode", windowClosed(42), 3, 42},
                    EndingCase{"KeyA", keyPressed(0x41), 3, 0x41}, EndingCase{"Escape", keyPressed(0x1B), 3, 0x1B},
                    EndingCase{"LeftButton", buttonPressed(MouseButton::left, kLeftButtonHeld), 3, 1},
                    EndingCase{"MiddleButtonWithShift",
                               buttonPressed(MouseButton::middle, kMiddleButtonHeld | kShiftHeld), 3, 0x14},
                    EndingCase{"MoveFarAway", pointerMoved(0, 0, 0), 3, 0},
                    EndingCase{"MoveWithLeftHeld", pointerMoved(300, 192, kLeftButtonHeld), 3, 1},
                    // None of these ends the run; the close after frame 6 does.
                    EndingCase{"MoveInCentreBox", pointerMoved(257, 193, 0), 7, 99},
                    EndingCase{"AltKey", systemKeyPressed(0x41), 7, 99},
                    EndingCase{"ExtraButton", buttonPressed(MouseButton::other, kFirstExtraButtonHeld), 7, 99}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// The first event that ends the run gives its code, whatever follows it in
// the same batch.
TEST_F(ShellTest, TheFirstEndingEventGivesTheExitCode) {
  display.arrivals[1] = {systemKeyPressed(0x79), keyPressed(0x20), buttonPressed(MouseButton::left, 1),
                         windowClosed(7)};
  EXPECT_EQ(runSaver(fake, display), 0x20);
  EXPECT_EQ(display.frames.size(), 2u);
}

// A step shows the frame computed before the wait that preceded it; a run
// that has ended computes nothing more, so its last frame is the last one
// shown.
TEST_F(ShellTest, StepsShowEachFrameAfterTheWaitAndComputeNoneAfterTheEnd) {
  SaverLoop loop = startSaver(fake);
  ASSERT_TRUE(openSaverDisplay(loop, fake, display));
  expectFramesOf(BackgroundChoice::fromSettingsFile, nullptr);
  display.arrivals[3] = {keyPressed('Q')};
  int steps = 0;
  while (stepSaver(loop, fake, display, display.fakeClock.now())) {
    steps += 1;
    // The frame the next step shows is ready before the wait for it.
    EXPECT_TRUE(loop.framePending);
    loop.pacer->waitForFrame();
  }
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(display.frames.size(), 4u);
  EXPECT_FALSE(loop.framePending);
  EXPECT_EQ(std::memcmp(loop.run->frame->pixel, display.reference->frame->pixel, kFrameBytes), 0);
  EXPECT_EQ(loop.input.exitCode(), 'Q');
  // About 60 steps a second on the fake clock: the pacer slept between them.
  EXPECT_GE(display.fakeClock.now(), 3 * kSecond / 60 - kMillisecond);
}

// A request to end (a saver daemon's signal) before the display opens
// shows nothing and opens nothing; afterwards it ends the run as the window
// closed would, after the frame shown when it came.
TEST_F(ShellTest, ARequestToEndEndsTheRunAsItsWindowClosing) {
  struct Case {
    int afterFrames;
    bool opened;
    size_t framesShown;
  } cases[] = {{0, false, 0}, {1, true, 1}, {4, true, 4}};
  for (const Case& c : cases) {
    FakeDisplay shown;
    fake.framesShown = &shown.frames;
    fake.endRequestedAfterFrames = c.afterFrames;
    // A key later on would give its own code.
    shown.arrivals[6] = {keyPressed('K')};
    EXPECT_EQ(runSaver(fake, shown), 0) << c.afterFrames;
    EXPECT_EQ(shown.opened, c.opened) << c.afterFrames;
    EXPECT_EQ(shown.frames.size(), c.framesShown) << c.afterFrames;
    EXPECT_TRUE(shown.closed) << c.afterFrames;
  }
  fake.framesShown = nullptr;
}

// The display's refresh rate as it stands after each pump sets how many
// refreshes a step stays on the screen.
TEST_F(ShellTest, TheLoopsPacerFollowsTheDisplaysRefreshRate) {
  display.rates = {{1, 144}, {3, 60}, {5, 240}};
  SaverLoop loop = startSaver(fake);
  ASSERT_TRUE(openSaverDisplay(loop, fake, display));
  int perStep[7] = {};
  for (int step = 0; step < 7 && stepSaver(loop, fake, display, display.fakeClock.now()); ++step) {
    perStep[step] = loop.pacer->refreshesPerStep();
    loop.pacer->waitForFrame();
  }
  // Step n has shown frame n - 1: the rate after frame 1 is read in step 2.
  EXPECT_EQ(std::vector<int>(perStep, perStep + 7), (std::vector<int>{1, 1, 2, 2, 1, 1, 4}));
}

// ---- Input rules ----

struct InputCase {
  const char* name;
  SaverEvent event;
  int raise;  // what quitRequested goes up by
};

class InputRuleTest : public testing::TestWithParam<InputCase> {};

TEST_P(InputRuleTest, RaisesQuitAsTheRulesSay) {
  SaverInput input;
  // The pointer put on the centre, and seen there: every move counts.
  input.take(pointerPlacedFrom(100, 100));
  input.take(pointerMoved(256, 192, 0));
  input.take(GetParam().event);
  EXPECT_EQ(input.quitRequested, GetParam().raise);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, InputRuleTest,
    testing::Values(
        // Inside the centre box, bounds included.
        InputCase{"Centre", pointerMoved(256, 192, 0), 0}, InputCase{"TopLeftOfTheBox", pointerMoved(254, 191, 0), 0},
        InputCase{"BottomRightOfTheBox", pointerMoved(257, 193, 0), 0},
        InputCase{"BottomLeftOfTheBox", pointerMoved(254, 193, 0), 0},
        InputCase{"TopRightOfTheBox", pointerMoved(257, 191, 0), 0},
        // Outside on one axis, then on both.
        InputCase{"LeftOfTheBox", pointerMoved(253, 192, 0), 1},
        InputCase{"RightOfTheBox", pointerMoved(258, 192, 0), 1}, InputCase{"Above", pointerMoved(256, 190, 0), 1},
        InputCase{"Below", pointerMoved(256, 194, 0), 1}, InputCase{"Corner", pointerMoved(0, 0, 0), 2},
        InputCase{"FarCorner", pointerMoved(511, 383, 1), 2},
        // Off the picture (another monitor, a position Win32 reads unsigned).
        InputCase{"NegativeX", pointerMoved(-1, 192, 0), 1}, InputCase{"LargeY", pointerMoved(256, 0xFFFE, 0), 1},
        InputCase{"Extremes", pointerMoved(INT32_MIN, INT32_MAX, 0), 2},
        // Presses count; system keys and the extra buttons do not.
        InputCase{"Key", keyPressed(0x41), 1}, InputCase{"F10", systemKeyPressed(0x79), 0},
        InputCase{"AltA", systemKeyPressed(0x41), 0},
        InputCase{"Left", buttonPressed(MouseButton::left, kLeftButtonHeld), 1},
        InputCase{"Right", buttonPressed(MouseButton::right, kRightButtonHeld), 1},
        InputCase{"Middle", buttonPressed(MouseButton::middle, kMiddleButtonHeld), 1},
        InputCase{"Extra", buttonPressed(MouseButton::other, kSecondExtraButtonHeld), 0},
        InputCase{"Closed", windowClosed(), 1}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// Before the saver has put the pointer on the centre no move counts; after,
// moves count once they are the user's (screen/pointer_start.h has the
// rule's own table).
TEST(SaverInput, MovesCountOnlyOnceThePointerIsPlacedAndTheMoveIsTheUsers) {
  SaverInput input;
  input.take(pointerMoved(0, 0, 0));
  EXPECT_EQ(input.quitRequested, 0) << "a move before the pointer was placed";
  input.take(pointerPlacedFrom(500, 380));
  input.take(pointerMoved(503, 377, 0));
  EXPECT_EQ(input.quitRequested, 0) << "a stale move near where the pointer was";
  input.take(pointerMoved(256, 192, 0));
  input.take(pointerMoved(500, 380, 0));
  EXPECT_EQ(input.quitRequested, 0) << "exactly where it was, once placed elsewhere";
  input.take(pointerMoved(260, 192, 0));
  EXPECT_EQ(input.quitRequested, 1);
  EXPECT_EQ(input.exitCode(), 0);
}

// Where the pointer cannot be placed, the first position is the rest and
// moves are judged from it as from the centre.
TEST(SaverInput, APointerThatStaysIsJudgedFromWhereItRests) {
  struct Move {
    int32_t x, y;
    int raise;
  } moves[] = {{1000, 700, 0}, {998, 699, 0},   {1001, 701, 0},           {1002, 700, 1},
               {1000, 698, 1}, {-5000, 700, 1}, {INT32_MAX, INT32_MIN, 2}};
  for (const Move& move : moves) {
    SaverInput input;
    input.take(pointerRests());
    input.take(pointerMoved(1000, 700, 0));
    input.take(pointerMoved(move.x, move.y, 0));
    EXPECT_EQ(input.quitRequested, move.raise) << move.x << ", " << move.y;
  }
}

// A pump's events as the loop takes them: of moves that follow each other
// only the newest, everything else in order, and a pump that brings more
// than fit keeps the first ones.
TEST(SaverEvents, KeepTheNewestOfMovesThatFollowEachOtherAndTheFirstOfTooMany) {
  auto kinds = [](const SaverEvents& events) {
    std::string seen;
    for (const SaverEvent& event : events)
      seen +=
          event.kind == SaverEvent::Kind::pointer ? "m" + std::to_string(event.x) : std::string(1, char(event.code));
    return seen;
  };
  struct Case {
    std::vector<SaverEvent> added;
    std::string kept;
  } cases[] = {
      {{pointerMoved(1, 0, 0), pointerMoved(2, 0, 0), pointerMoved(3, 0, 0)}, "m3"},
      {{pointerMoved(1, 0, 0), keyPressed('A'), pointerMoved(2, 0, 0), pointerMoved(3, 0, 0)}, "m1Am3"},
      {{keyPressed('A'), pointerMoved(1, 0, 0), systemKeyPressed('B'), pointerMoved(2, 0, 0)}, "Am1Bm2"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SaverEvents events;
    for (const SaverEvent& event : c.added) events.add(event);
    EXPECT_EQ(kinds(events), c.kept);
  }
  SaverEvents many;
  for (int i = 0; i < SaverEvents::kCapacity; ++i) many.add(systemKeyPressed('S'));
  ASSERT_TRUE(many.full());
  many.add(keyPressed('K'));
  many.add(pointerMoved(9, 0, 0));
  EXPECT_EQ(kinds(many), std::string(SaverEvents::kCapacity, 'S'));
  SaverEvents later;
  later.add(keyPressed('L'));
  SaverEvents first;
  first.add(pointerMoved(1, 0, 0));
  first.takeFrom(later);
  EXPECT_EQ(kinds(first), "m1L");
  EXPECT_TRUE(later.empty());
}

TEST(SaverInput, NothingChangesOnceTheRunHasEnded) {
  SaverInput input;
  input.endWithoutInput();
  input.take(keyPressed(0x41));
  EXPECT_EQ(input.quitRequested, 1);
  EXPECT_EQ(input.exitCode(), 0);
}

// ---- Setup dialog ----

const std::vector<bool> kMarkKelvo = {true, false, false, false};
const std::vector<bool> kMarkCheckers = {false, true, false, false};
const std::vector<bool> kMarkNorva = {false, false, true, false};
const std::vector<bool> kMarkCycle = {false, false, false, true};
const std::vector<bool> kNoMarks = {};                 // the buttons stay as they are
const std::vector<uint8_t> kUntouched = {0xEE, 0xEE};  // the file as the fixture leaves it

std::vector<bool> marksOf(const PictureMarks& marks) {
  return marks.shown ? std::vector<bool>(marks.checked, marks.checked + 4) : kNoMarks;
}

TEST(SetupModel, MarksThePictureTheSettingsName) {
  struct Row {
    SaverSettings settings;
    std::vector<bool> marks;
  } rows[] = {{{1, 0}, kMarkKelvo}, {{1, 1}, kMarkCheckers}, {{1, 2}, kMarkNorva},
              {{2, 1}, kMarkCycle}, {{1, 7}, kNoMarks},      {{3, 0}, kNoMarks}};
  FakePlatform fake;
  for (const Row& row : rows)
    EXPECT_EQ(marksOf(SetupModel(fake, row.settings).marks()), row.marks)
        << int{row.settings.displayMode} << " " << int{row.settings.pictureIndex};
}

struct CommandCase {
  const char* name;
  SaverSettings before;
  int id;
  bool clicked;
  SetupAction action;
  SaverSettings after;
  std::vector<uint8_t> file;
};

class CommandTest : public ShellTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, DoesWhatTheCommandSays) {
  const CommandCase& row = GetParam();
  writeSettings(kUntouched);
  SetupModel model(fake, row.before);
  EXPECT_EQ(model.command(row.id, row.clicked), row.action);
  EXPECT_EQ(model.settings.displayMode, row.after.displayMode);
  EXPECT_EQ(model.settings.pictureIndex, row.after.pictureIndex);
  EXPECT_EQ(readSettings(), row.file);
  EXPECT_TRUE(fake.messageBoxes.empty());
}

constexpr SetupAction kNothing = SetupAction::nothing, kMarks = SetupAction::showMarks, kAbout = SetupAction::showAbout,
                      kClose = SetupAction::close;

INSTANTIATE_TEST_SUITE_P(
    Shell, CommandTest,
    testing::Values(CommandCase{"OkSavesPicture", {1, 1}, kIdOk, true, kClose, {1, 1}, {1, 1}},
                    CommandCase{"OkSavesCycle", {2, 2}, kIdOk, true, kClose, {2, 2}, {2}},
                    CommandCase{"OkWritesUnknownIndexBack", {1, 7}, kIdOk, true, kClose, {1, 7}, {1, 7}},
                    CommandCase{"OkNotClicked", {1, 1}, kIdOk, false, kNothing, {1, 1}, kUntouched},
                    CommandCase{"Cancel", {1, 1}, kIdCancel, true, kClose, {1, 1}, kUntouched},
                    CommandCase{"CancelAnyNotification", {2, 0}, kIdCancel, false, kClose, {2, 0}, kUntouched},
                    CommandCase{"About", {1, 0}, kIdAbout, true, kAbout, {1, 0}, kUntouched},
                    CommandCase{"ClickKelvo", {2, 0}, kIdKelvo, true, kMarks, {1, 0}, kUntouched},
                    CommandCase{"ClickCheckers", {1, 0}, kIdCheckers, true, kMarks, {1, 1}, kUntouched},
                    CommandCase{"ClickNorva", {1, 7}, kIdNorvaLogo, true, kMarks, {1, 2}, kUntouched},
                    CommandCase{"ClickCycle", {1, 2}, kIdCycleImages, true, kMarks, {2, 0}, kUntouched},
                    CommandCase{"KelvoNotClicked", {1, 2}, kIdKelvo, false, kMarks, {1, 2}, kUntouched},
                    CommandCase{"CycleNotClicked", {1, 1}, kIdCycleImages, false, kMarks, {1, 1}, kUntouched},
                    CommandCase{"FirstDot", {1, 1}, kIdFirstDot, true, kMarks, {1, 1}, kUntouched},
                    CommandCase{"LastDot", {2, 0}, kIdLastDot, false, kMarks, {2, 0}, kUntouched},
                    CommandCase{"IdAfterTheDots", {1, 1}, kIdLastDot + 1, true, kNothing, {1, 1}, kUntouched},
                    CommandCase{"IdBeforeThePictures", {1, 1}, kIdKelvo - 1, true, kNothing, {1, 1}, kUntouched},
                    CommandCase{"IdZero", {1, 1}, 0, true, kNothing, {1, 1}, kUntouched}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, OkWhenTheFileCannotBeWrittenTellsAndCloses) {
  fake.settingsDirectory = (directory / "missing" / "deeper").string();
  SetupModel model(fake, {1, 0});
  EXPECT_EQ(model.command(kIdOk, true), SetupAction::close);
  EXPECT_EQ(fake.messageBoxes, std::vector<std::string>{"ERROR: could not write kelvo.ini file"});
}

struct SetupRunCase {
  const char* name;
  std::vector<uint8_t> fileBefore;
  std::vector<int> clicks;  // control ids, in order; the last one ends the dialog
  std::vector<uint8_t> fileAfter;
  std::vector<std::vector<bool>> marks;  // shown, from the start on
};

class SetupRunTest : public ShellTest, public testing::WithParamInterface<SetupRunCase> {};

TEST_P(SetupRunTest, ClicksReachTheFileOnlyThroughOk) {
  writeSettings(GetParam().fileBefore);
  fake.clicks = GetParam().clicks;
  EXPECT_EQ(runSetup(fake, loadSettings(fake.readSettingsFile(), fake.now)), 0);
  EXPECT_TRUE(fake.dialogClosed);
  EXPECT_EQ(readSettings(), GetParam().fileAfter);
  std::vector<std::vector<bool>> marks;
  for (const PictureMarks& shown : fake.marksShown) marks.push_back(marksOf(shown));
  EXPECT_EQ(marks, GetParam().marks);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, SetupRunTest,
    testing::Values(SetupRunCase{"CheckersOk", {1, 0}, {kIdCheckers, kIdOk}, {1, 1}, {kMarkKelvo, kMarkCheckers}},
                    SetupRunCase{"CycleOk", {1, 0}, {kIdCycleImages, kIdOk}, {2}, {kMarkKelvo, kMarkCycle}},
                    SetupRunCase{"CycleThenKelvoOk",
                                 {1, 2},
                                 {kIdCycleImages, kIdKelvo, kIdOk},
                                 {1, 0},
                                 {kMarkNorva, kMarkCycle, kMarkKelvo}},
                    SetupRunCase{"DotsAndAboutChangeNothing",
                                 {1, 2},
                                 {1007, kIdAbout, 1019, 1031, kIdOk},
                                 {1, 2},
                                 {kMarkNorva, kMarkNorva, kMarkNorva, kMarkNorva}},
                    SetupRunCase{
                        "CheckersCancel", {1, 0}, {kIdCheckers, kIdCancel}, {1, 0}, {kMarkKelvo, kMarkCheckers}},
                    SetupRunCase{"CycleCancel", {1, 2}, {kIdCycleImages, kIdCancel}, {1, 2}, {kMarkNorva, kMarkCycle}},
                    SetupRunCase{"UnknownIndexMarksNothingUntilAClick",
                                 {1, 9},
                                 {1020, kIdKelvo, kIdOk},
                                 {1, 0},
                                 {kNoMarks, kNoMarks, kMarkKelvo}}),
    [](const testing::TestParamInfo<SetupRunCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, SetupWhoseDialogCannotOpenStillEnds) {
  fake.dialogOpens = false;
  EXPECT_EQ(runSetup(fake, {1, 0}), 0);
  EXPECT_TRUE(fake.dialogShown);
  EXPECT_FALSE(fake.dialogClosed);
}

}  // namespace
