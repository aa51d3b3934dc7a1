// The null port: a platform and a display for the shell driven by a script.
// Which events arrive after which frame, whether the display opens, its
// refresh rate, when the process is asked to end, what the user does at
// the setup dialog; the display checks every frame shown against a
// reference run and keeps a fake clock that the loop's pacer reads. Each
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

  // Asked to end once this many frames have been shown; -1 never.
  int endRequestedAfterFrames = -1;
  const std::vector<PresentedFrame>* framesShown = nullptr;
  bool endRequested() override {
    int shown = framesShown != nullptr ? static_cast<int>(framesShown->size()) : 0;
    return endRequestedAfterFrames >= 0 && shown >= endRequestedAfterFrames;
  }
};

// A steady clock that moves only when told to: sleeps take it forward.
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
  // Events the pump returns after frame n has been shown (counted from 0),
  // and those that come while the display opens.
  std::map<int, std::vector<SaverEvent>> arrivals;
  std::vector<SaverEvent> whileOpening;
  // The refresh rate it reports after frame n has been shown; 60 Hz before.
  std::map<int, int> rates;
  // When set, each frame shown is compared with this run's next frame.
  std::optional<SaverRun> reference;
  std::vector<PresentedFrame> frames;
  // A loop that runs past this is stopped and the test fails.
  int frameLimit = 200;

  bool open() override;
  FrameClock& clock() override { return fakeClock; }
  int refreshRate() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents(SaverEvents& events) override;
  void close() override { closed = true; }

  FakeClock fakeClock;

 private:
  SaverEvents queued;  // since open, for the first pump
  bool overran = false;
};
