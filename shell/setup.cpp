#include "shell/setup.h"

#include "shell/platform.h"

static_assert(KELVO_ID_CYCLE_IMAGES - KELVO_ID_KELVO + 1 == kBackgroundOptionCount,
              "one control for each background choice, their ids in a row");

const char SetupModel::aboutText[] =
    "Kelvo 1.0\n\n"
    "Liquid ripples over a picture, lit by a wandering light.\n"
    "Written by the Kelvo developers.";

PictureMarks SetupModel::marks() const {
  // An index from a hand-made file that names no picture checks nothing.
  int chosen = backgroundOptionOf(settings);
  PictureMarks marks{chosen >= 0, {}};
  for (int i = 0; i < kBackgroundOptionCount; ++i) marks.checked[i] = i == chosen;
  return marks;
}

SetupAction SetupModel::command(int controlId, bool clicked) {
  switch (controlId) {
    case kIdOk:
      if (!clicked) return SetupAction::nothing;
      if (!platform.saveSettingsFile(settingsFileBytes(settings)))
        platform.showMessageBox("could not write kelvo.ini file", "ERROR");
      return SetupAction::close;
    case kIdCancel: return SetupAction::close;
    case kIdAbout: return SetupAction::showAbout;
    case kIdKelvo:
    case kIdCheckers:
    case kIdNorvaLogo:
    case kIdCycleImages:
      if (clicked) settings = kBackgroundOptions[controlId - kIdKelvo].settings;
      return SetupAction::showMarks;
    default:
      // The NORVA dots are decoration: a click only puts the picture marks back.
      return controlId >= kIdFirstDot && controlId <= kIdLastDot ? SetupAction::showMarks : SetupAction::nothing;
  }
}

int runSetup(Platform& platform, SaverSettings settings) {
  SetupModel model(platform, settings);
  platform.runSetupDialog(model);
  return 0;
}
