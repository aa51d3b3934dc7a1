// The Linux program's command line: which arguments are command letters and
// which are long options, their values, and the one-line errors.
#include "ports/linux/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

CommandLine parse(const std::vector<std::string>& arguments, const char* xscreensaverWindow = nullptr) {
  std::vector<const char*> argv = {"kelvo"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(argv.size() - 1), argv.data(), xscreensaverWindow);
}

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += " [" + argument + "]";
  return text;
}

struct LetterCase {
  std::vector<std::string> arguments;
  char letter;  // '\0' for none
  BackgroundChoice background;
};

void PrintTo(const LetterCase& c, std::ostream* out) { *out << "kelvo" << joined(c.arguments); }

class LetterArgumentTest : public testing::TestWithParam<LetterCase> {};

TEST_P(LetterArgumentTest, GoesToTheLetterDispatchAsOnWindows) {
  CommandLine commandLine = parse(GetParam().arguments, "0x123");
  ASSERT_EQ(commandLine.action, ProgramAction::commandLetter) << commandLine.error;
  EXPECT_EQ(commandLine.letter, GetParam().letter);
  EXPECT_EQ(commandLine.background, GetParam().background);
  EXPECT_EQ(commandLine.error, "");
}

constexpr BackgroundChoice kFile = BackgroundChoice::fromSettingsFile;

INSTANTIATE_TEST_SUITE_P(
    Linux, LetterArgumentTest,
    testing::Values(LetterCase{{}, '\0', kFile}, LetterCase{{"/s"}, 's', kFile}, LetterCase{{"-s"}, 's', kFile},
                    LetterCase{{"/S"}, 'S', kFile}, LetterCase{{"-c"}, 'c', kFile}, LetterCase{{"/c:1234"}, 'c', kFile},
                    // What Windows passes behind the letter is not read.
                    LetterCase{{"/p", "1234"}, 'p', kFile}, LetterCase{{"/a", "-x", "y"}, 'a', kFile},
                    // Short arguments that no long option is spelled as stay letters.
                    LetterCase{{"-h"}, 'h', kFile}, LetterCase{{"-r"}, 'r', kFile}, LetterCase{{"-rooted"}, 'r', kFile},
                    LetterCase{{"-c=5"}, 'c', kFile}, LetterCase{{"-"}, '\0', kFile}, LetterCase{{""}, '\0', kFile},
                    LetterCase{{"s"}, '\0', kFile},
                    // The background for this run, with or without a letter.
                    LetterCase{{"--picture", "cycle"}, '\0', BackgroundChoice::cycle},
                    LetterCase{{"/s", "--picture", "checkers"}, 's', BackgroundChoice::checkers},
                    LetterCase{{"-picture=logo"}, '\0', BackgroundChoice::norvaLogo},
                    LetterCase{{"--picture=kelvo", "--picture", "logo"}, '\0', BackgroundChoice::norvaLogo},
                    LetterCase{{"-s", "-picture", "kelvo"}, 's', BackgroundChoice::kelvo}));

struct HostedCase {
  std::vector<std::string> arguments;
  const char* xscreensaverWindow;
  uint32_t window;
  BackgroundChoice background;
};

void PrintTo(const HostedCase& c, std::ostream* out) {
  *out << "kelvo" << joined(c.arguments)
       << " XSCREENSAVER_WINDOW=" << (c.xscreensaverWindow ? c.xscreensaverWindow : "unset");
}

class HostedSaverTest : public testing::TestWithParam<HostedCase> {};

TEST_P(HostedSaverTest, DrawsIntoTheNamedWindow) {
  CommandLine commandLine = parse(GetParam().arguments, GetParam().xscreensaverWindow);
  ASSERT_EQ(commandLine.action, ProgramAction::hostedSaver) << commandLine.error;
  EXPECT_EQ(commandLine.window, GetParam().window);
  EXPECT_EQ(commandLine.background, GetParam().background);
}

INSTANTIATE_TEST_SUITE_P(
    Linux, HostedSaverTest,
    testing::Values(HostedCase{{"--root"}, nullptr, kRootWindow, kFile}, HostedCase{{"--root"}, "", kRootWindow, kFile},
                    HostedCase{{"-root"}, "0x1a00005", 0x1a00005, kFile},
                    HostedCase{{"--root"}, "0X1A00005", 0x1a00005, kFile},
                    HostedCase{{"--root"}, "12345", 12345, kFile},
                    // --window-id wins over the variable, which is then not even read.
                    HostedCase{{"--root", "--window-id", "0x42"}, "0x99", 0x42, kFile},
                    HostedCase{{"--window-id", "0x42", "--root"}, "not a number", 0x42, kFile},
                    HostedCase{{"--window-id=77"}, nullptr, 77, kFile},
                    HostedCase{{"-window-id", "0xabcDEF"}, nullptr, 0xABCDEF, kFile},
                    HostedCase{{"-window-id=007"}, nullptr, 7, kFile},
                    HostedCase{{"--window-id", "4294967295"}, nullptr, 0xFFFFFFFFu, kFile},
                    HostedCase{{"--window-id", "0xFFFFFFFF"}, nullptr, 0xFFFFFFFFu, kFile},
                    HostedCase{{"--window-id", "1", "--window-id", "2"}, nullptr, 2, kFile},
                    HostedCase{{"--root", "--picture", "cycle"}, "0x10", 0x10, BackgroundChoice::cycle},
                    HostedCase{{"--picture", "checkers", "--root"}, nullptr, kRootWindow, BackgroundChoice::checkers}));

struct InformationCase {
  std::vector<std::string> arguments;
  ProgramAction action;
};

void PrintTo(const InformationCase& c, std::ostream* out) { *out << "kelvo" << joined(c.arguments); }

class InformationTest : public testing::TestWithParam<InformationCase> {};

TEST_P(InformationTest, HelpBeforeVersionBeforeAnyRun) {
  EXPECT_EQ(parse(GetParam().arguments).action, GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(Linux, InformationTest,
                         testing::Values(InformationCase{{"--help"}, ProgramAction::showHelp},
                                         InformationCase{{"-help"}, ProgramAction::showHelp},
                                         InformationCase{{"--version"}, ProgramAction::showVersion},
                                         InformationCase{{"-version"}, ProgramAction::showVersion},
                                         InformationCase{{"--version", "--help"}, ProgramAction::showHelp},
                                         InformationCase{{"/c", "--help"}, ProgramAction::showHelp},
                                         InformationCase{{"--root", "--version"}, ProgramAction::showVersion}));

// --image names a file for either saver; whether it can be read is the
// run's business, so any text is taken, and an empty one names none.
struct ImageCase {
  std::vector<std::string> arguments;
  ProgramAction action;
  const char* image;
};

void PrintTo(const ImageCase& c, std::ostream* out) { *out << "kelvo" << joined(c.arguments); }

class ImageOptionTest : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageOptionTest, NamesTheFileForTheRun) {
  CommandLine commandLine = parse(GetParam().arguments);
  EXPECT_EQ(commandLine.action, GetParam().action) << commandLine.error;
  EXPECT_EQ(commandLine.image, GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(
    Linux, ImageOptionTest,
    testing::Values(ImageCase{{"--image", "/home/me/sea.jpg"}, ProgramAction::commandLetter, "/home/me/sea.jpg"},
                    ImageCase{{"/s", "-image=my picture.png"}, ProgramAction::commandLetter, "my picture.png"},
                    ImageCase{{"--root", "--image", "a.png"}, ProgramAction::hostedSaver, "a.png"},
                    ImageCase{{"--image", "a.png", "--image", "b.png"}, ProgramAction::commandLetter, "b.png"},
                    ImageCase{{"--image", "-c"}, ProgramAction::commandLetter, "-c"},
                    ImageCase{{"--image="}, ProgramAction::commandLetter, ""},
                    ImageCase{{"-c"}, ProgramAction::commandLetter, ""}));

// --fps asks either saver for its frame rate on standard error.
struct FrameRateCase {
  std::vector<std::string> arguments;
  ProgramAction action;
  bool showFrameRate;
};

void PrintTo(const FrameRateCase& c, std::ostream* out) { *out << "kelvo" << joined(c.arguments); }

class FrameRateOptionTest : public testing::TestWithParam<FrameRateCase> {};

TEST_P(FrameRateOptionTest, AsksEitherSaverForItsFrameRate) {
  CommandLine commandLine = parse(GetParam().arguments);
  EXPECT_EQ(commandLine.action, GetParam().action) << commandLine.error;
  EXPECT_EQ(commandLine.showFrameRate, GetParam().showFrameRate);
}

INSTANTIATE_TEST_SUITE_P(
    Linux, FrameRateOptionTest,
    testing::Values(FrameRateCase{{}, ProgramAction::commandLetter, false},
                    FrameRateCase{{"--fps"}, ProgramAction::commandLetter, true},
                    FrameRateCase{{"/s", "-fps"}, ProgramAction::commandLetter, true},
                    FrameRateCase{{"--root", "--fps"}, ProgramAction::hostedSaver, true},
                    FrameRateCase{{"--fps", "--window-id", "0x20"}, ProgramAction::hostedSaver, true},
                    FrameRateCase{{"--root", "--picture", "cycle"}, ProgramAction::hostedSaver, false}));

// --x11 asks for the X server where Wayland is; it leaves the rest as it is.
struct X11Case {
  std::vector<std::string> arguments;
  ProgramAction action;
  char letter;
  bool x11;
};

void PrintTo(const X11Case& c, std::ostream* out) { *out << "kelvo" << joined(c.arguments); }

class X11OptionTest : public testing::TestWithParam<X11Case> {};

TEST_P(X11OptionTest, AsksForTheXServer) {
  CommandLine commandLine = parse(GetParam().arguments);
  EXPECT_EQ(commandLine.action, GetParam().action) << commandLine.error;
  EXPECT_EQ(commandLine.letter, GetParam().letter);
  EXPECT_EQ(commandLine.x11, GetParam().x11);
}

INSTANTIATE_TEST_SUITE_P(Linux, X11OptionTest,
                         testing::Values(X11Case{{"/s"}, ProgramAction::commandLetter, 's', false},
                                         X11Case{{"/s", "--x11"}, ProgramAction::commandLetter, 's', true},
                                         X11Case{{"--x11"}, ProgramAction::commandLetter, '\0', true},
                                         X11Case{{"-s", "-x11", "--fps"}, ProgramAction::commandLetter, 's', true},
                                         // The other programs' windows are X11's anyway.
                                         X11Case{{"--root", "--x11"}, ProgramAction::hostedSaver, '\0', true}));

struct ErrorCase {
  std::vector<std::string> arguments;
  const char* xscreensaverWindow;
  const char* message;  // what the line must say
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << "kelvo" << joined(c.arguments); }

class BadUsageTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(BadUsageTest, GivesOneLineNamingTheFault) {
  CommandLine commandLine = parse(GetParam().arguments, GetParam().xscreensaverWindow);
  EXPECT_EQ(commandLine.action, ProgramAction::badUsage);
  EXPECT_EQ(commandLine.error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Linux, BadUsageTest,
    testing::Values(
        ErrorCase{{"--bogus"}, nullptr, "unknown option '--bogus' (see kelvo --help)"},
        ErrorCase{{"--"}, nullptr, "unknown option '--' (see kelvo --help)"},
        ErrorCase{{"--Root"}, nullptr, "unknown option '--Root' (see kelvo --help)"},
        ErrorCase{{"/s", "--frames"}, nullptr, "unknown option '--frames' (see kelvo --help)"},
        ErrorCase{{"--root", "--fps=1"}, nullptr, "--fps takes no value"},
        ErrorCase{{"/s", "--x11=yes"}, nullptr, "--x11 takes no value"},
        // A bad argument is reported even beside --help.
        ErrorCase{{"--help", "--bogus=1"}, nullptr, "unknown option '--bogus' (see kelvo --help)"},
        ErrorCase{{"--root=1"}, nullptr, "--root takes no value"},
        ErrorCase{{"-help="}, nullptr, "-help takes no value"},
        ErrorCase{{"--window-id"}, nullptr, "--window-id needs a value (see kelvo --help)"},
        ErrorCase{{"--root", "-picture"}, nullptr, "-picture needs a value (see kelvo --help)"},
        ErrorCase{{"/s", "--image"}, nullptr, "--image needs a value (see kelvo --help)"},
        ErrorCase{{"--window-id", "12abc"},
                  nullptr,
                  "--window-id: '12abc' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{{"--window-id="}, nullptr, "--window-id: '' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{
            {"--window-id", "0x"}, nullptr, "--window-id: '0x' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{
            {"--window-id", "0"}, nullptr, "--window-id: '0' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{
            {"--window-id", "-5"}, nullptr, "--window-id: '-5' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{
            {"--window-id", "+5"}, nullptr, "--window-id: '+5' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{
            {"--window-id", " 5"}, nullptr, "--window-id: ' 5' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{{"--window-id", "0x1g"},
                  nullptr,
                  "--window-id: '0x1g' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{{"-window-id", "4294967296"},
                  nullptr,
                  "-window-id: '4294967296' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{{"--window-id", "0x100000000"},
                  nullptr,
                  "--window-id: '0x100000000' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{{"--window-id", "99999999999999999999999"},
                  nullptr,
                  "--window-id: '99999999999999999999999' is not a window id (decimal, or hexadecimal after 0x)"},
        ErrorCase{{"--picture", "Checkers"},
                  nullptr,
                  "--picture: unknown picture 'Checkers' (kelvo, checkers, logo or cycle)"},
        ErrorCase{{"--picture=1"}, nullptr, "--picture: unknown picture '1' (kelvo, checkers, logo or cycle)"},
        ErrorCase{{"--root", "extra"}, nullptr, "unexpected argument 'extra' (see kelvo --help)"},
        ErrorCase{{"--picture", "cycle", "/s"}, nullptr, "unexpected argument '/s' (see kelvo --help)"},
        ErrorCase{{"/s", "--root"}, nullptr, "--root cannot follow a command letter ('/s')"},
        ErrorCase{{"-c", "-window-id", "5"}, nullptr, "-window-id cannot follow a command letter ('-c')"},
        ErrorCase{{"--root"}, "0xzz", "XSCREENSAVER_WINDOW '0xzz' is not a window id"},
        ErrorCase{{"-root"}, "0", "XSCREENSAVER_WINDOW '0' is not a window id"}));

// Every background choice is taken by its name and named in --help; a name
// that is none gives the line that lists them.
TEST(CommandLineTest, TakesEachBackgroundChoiceByItsName) {
  for (const BackgroundOption& option : kBackgroundOptions) {
    CommandLine commandLine = parse({"--picture", option.name});
    EXPECT_EQ(commandLine.background, option.choice) << option.name;
    EXPECT_NE(std::string(kHelpText).find(option.name), std::string::npos) << option.name << " is not in --help";
  }
  EXPECT_EQ(parse({"--picture", "logos"}).error,
            "--picture: unknown picture 'logos' (kelvo, checkers, logo or cycle)");
}

TEST(CommandLineTest, AnyShortArgumentGivesAResultOrOneLine) {
  // Every argument of up to three characters from these, alone, behind a
  // letter and as a value: the sanitizers watch for reads out of bounds.
  const std::string alphabet = "-=/0xr";
  std::vector<std::string> arguments = {""};
  for (char a : alphabet) {
    arguments.push_back(std::string(1, a));
    for (char b : alphabet) {
      arguments.push_back(std::string{a, b});
      for (char c : alphabet) arguments.push_back(std::string{a, b, c});
    }
  }
  for (const std::string& argument : arguments) {
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{argument}, {"/s", argument}, {"--window-id", argument}, {"--picture", argument}}) {
      CommandLine commandLine = parse(line, argument.c_str());
      if (commandLine.action == ProgramAction::badUsage) {
        EXPECT_FALSE(commandLine.error.empty()) << joined(line);
        EXPECT_EQ(commandLine.error.find('\n'), std::string::npos) << joined(line);
      } else {
        EXPECT_TRUE(commandLine.error.empty()) << joined(line);
      }
    }
  }
}

}  // namespace
