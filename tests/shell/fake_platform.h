// The null port: a platform and a display for the shell driven by a script.
// Which events arrive after which frame, whether the display opens, what
// the user does at the setup dialog; the display checks every frame shown
// against a reference run and keeps a fake clock that its pacer reads. Each
// test makes its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/pacing.h"
#include "run/saver_run.h"
#include "shell/platform.h"
#include "shell/setup.h"

struct PresentedFrame {
  bool sameAsReference;  // equal to the reference run's frame of the same number
  bool borderBlack;      // row 0, row 383, column 0 and column 511 all 0
};

class FakePlatform final : public Platform {
 public:
  uint32_t now = 1700000000;
  std::string settingsDirectory;
  BackgroundChoice background = BackgroundChoice::fromSettingsFile;
  // What the port gives the saver run as the user's own picture.
  const uint32_t* userPicture = nullptr;
  bool userPictureAsked = false;
  bool cursorHidden = false;

  // The user at the setup dialog: what the view hands the model, in order.
  std::vector<int> clicks;
  bool dialogOpens = true;
  bool dialogShown = false;
  // What the view did: the marks shown each time, About notices, the close.
  std::vector<PictureMarks> marksShown;
  int aboutShown = 0;
  bool dialogClosed = false;
  std::vector<std::string> messageBoxes;  // "caption: text"

  uint32_t calendarTime() override { return now; }
  // kelvo.ini in settingsDirectory.
  SettingsFileBytes readSettingsFile() override;
  bool saveSettingsFile(const SettingsFileBytes& bytes) override;
  void hideCursor() override { cursorHidden = true; }
  BackgroundChoice backgroundForRun() override { return background; }
  const uint32_t* userPictureForRun() override {
    userPictureAsked = true;
    return userPicture;
  }
  void showMessageBox(const char* text, const char* caption) override {
    messageBoxes.push_back(std::string(caption) + ": " + text);
  }
  bool runSetupDialog(SetupModel& model) override;
};

// A steady clock that moves only when told to: sleeps and vertical blanks
// take it forward.
class FakeClock final : public FrameClock {
 public:
  Nanoseconds time = 0;
  Nanoseconds now() override { return time; }
  void sleepUntil(Nanoseconds until) override {
    if (until > time) time = until;
  }
};

class FakeDisplay final : public SaverDisplay {
 public:
  bool openSucceeds = true;
  bool opened = false, closed = false;
  // Events handed to the input after frame n has been shown (counted from
  // 0), and those that come while the display opens.
  std::map<int, std::vector<SaverEvent>> arrivals;
  std::vector<SaverEvent> whileOpening;
  // When set, each frame shown is compared with this run's next frame.
  std::optional<SaverRun> reference;
  std::vector<PresentedFrame> frames;
  // A loop that runs past this is stopped and the test fails.
  int frameLimit = 200;

  bool open(SaverInput& input) override;
  Pacer& pacer() override { return *framePacer; }
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override;
  void close() override { closed = true; }

  FakeClock clock;
  std::optional<Pacer> framePacer{std::in_place, clock, StepPace::aboutSixtyASecond, 60};

 private:
  SaverInput* input = nullptr;
};
