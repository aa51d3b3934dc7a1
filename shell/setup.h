// The setup dialog's logic, written once: a small model of the picture
// choice that each port's dialog is a view of. The view shows the model's
// marks and hands it each command (a control's id); the model says what the
// view must do next. OK saves the choice, Cancel drops it.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "shell/dialog_ids.h"

class Platform;

enum : int {
  kIdOk = KELVO_ID_OK,
  kIdCancel = KELVO_ID_CANCEL,
  kIdAbout = KELVO_ID_ABOUT,
  kIdKelvo = KELVO_ID_KELVO,
  kIdCheckers = KELVO_ID_CHECKERS,
  kIdNorvaLogo = KELVO_ID_NORVA_LOGO,
  kIdCycleImages = KELVO_ID_CYCLE_IMAGES,
  kIdFirstDot = KELVO_ID_FIRST_DOT,
  kIdLastDot = KELVO_ID_LAST_DOT,
};

// What a command asks of the view.
enum class SetupAction : uint8_t {
  nothing,
  showMarks,  // show marks() on the picture buttons again
  showAbout,  // the About notice (aboutText), owned by the dialog
  close,      // the dialog closes
};

// The marks of the four picture buttons, in the order of kBackgroundOptions
// (settings/settings.h), by id from kIdKelvo.
struct PictureMarks {
  bool shown;  // false: settings that name no picture check nothing, and the buttons stay as they are
  bool checked[kBackgroundOptionCount];
};

class SetupModel {
 public:
  SetupModel(Platform& platform, SaverSettings settings) : settings(settings), platform(platform) {}

  PictureMarks marks() const;
  // A command from the control with this id; clicked false for another
  // notification of it, on which only Cancel acts. OK saves the settings
  // and tells the user, in a message box of no window's, when they could
  // not be written.
  SetupAction command(int controlId, bool clicked);

  static const char aboutText[];
  SaverSettings settings;

 private:
  Platform& platform;
};

// The setup run on settings as loaded; 0 when the dialog has closed or
// could not be shown.
int runSetup(Platform& platform, SaverSettings settings);
