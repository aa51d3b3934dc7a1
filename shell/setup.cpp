#include "settings/settings.h"
#include "shell/settings_directory.h"
#include "shell/shell.h"

WindowHandle setupOwnerWindow;

namespace {

const char kAboutText[] =
    "Kelvo 1.0\n\n"
    "Liquid ripples over a picture, lit by a wandering light.\n"
    "Written by the Kelvo developers.";

uint16_t lowWord(MessageParam value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t highWord(MessageParam value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

void closeDialog(WindowHandle dialog) {
  endDialog(dialog, 0);
  destroyWindow(dialog);
  destroyWindow(setupOwnerWindow);
}

void chooseBackground(WindowHandle dialog, uint8_t displayMode, uint8_t pictureIndex) {
  saverSettings.displayMode = displayMode;
  saverSettings.pictureIndex = pictureIndex;
  refreshDialog(dialog);
}

}  // namespace

void refreshDialog(WindowHandle dialog) {
  if (saverSettings.displayMode == 2) {
    setButtonCheck(dialog, kIdKelvo, false);
    setButtonCheck(dialog, kIdCheckers, false);
    setButtonCheck(dialog, kIdNorvaLogo, false);
    setButtonCheck(dialog, kIdCycleImages, true);
    return;
  }
  // An index from a hand-made file that names no picture checks nothing.
  if (saverSettings.displayMode != 1 || saverSettings.pictureIndex > 2) return;
  setButtonCheck(dialog, kIdKelvo, saverSettings.pictureIndex == 0);
  setButtonCheck(dialog, kIdCheckers, saverSettings.pictureIndex == 1);
  setButtonCheck(dialog, kIdNorvaLogo, saverSettings.pictureIndex == 2);
  setButtonCheck(dialog, kIdCycleImages, false);
}

MessageLong setupDialogProc(WindowHandle dialog, uint32_t message, MessageParam wParam, MessageLong) {
  if (message == kWmInitDialog) {
    refreshDialog(dialog);
    return 0;
  }
  if (message != kWmCommand) return 0;
  int id = lowWord(wParam);
  bool clicked = highWord(wParam) == 0;
  switch (id) {
    case kIdOk:
      if (!clicked) break;
      if (!saveSettingsFile(makeSettingsDirectory(), settingsFileBytes()))
        showMessageBox(nullptr, "could not write kelvo.ini file", "ERROR");
      closeDialog(dialog);
      break;
    case kIdCancel: closeDialog(dialog); break;
    case kIdAbout: showMessageBox(dialog, kAboutText, "About"); break;
    case kIdKelvo:
    case kIdCheckers:
    case kIdNorvaLogo:
    case kIdCycleImages:
      if (!clicked) {
        refreshDialog(dialog);
      } else if (id == kIdCycleImages) {
        chooseBackground(dialog, 2, 0);
      } else {
        chooseBackground(dialog, 1, static_cast<uint8_t>(id - kIdKelvo));
      }
      break;
    default:
      // The NORVA dots are decoration: a click only puts the picture marks back.
      if (id >= kIdFirstDot && id <= kIdLastDot) refreshDialog(dialog);
      break;
  }
  return 0;
}

MessageLong setupOwnerProc(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) {
  if (message == kWmDestroy) postQuitMessage(0);
  return defaultWindowProc(window, message, wParam, lParam);
}

int runSetup(InstanceHandle instance) {
  setupOwnerWindow = createSetupOwnerWindow(instance, setupOwnerProc);
  if (setupOwnerWindow == nullptr) return 0;
  // The run ends through the owner's destruction; a dialog that never
  // opened must not leave the loop below waiting for ever.
  if (!runSetupDialog(instance, setupOwnerWindow, setupDialogProc)) destroyWindow(setupOwnerWindow);
  WindowMessage message{};
  while (getMessage(message)) translateAndDispatchMessage(message);
  return static_cast<int>(message.wParam);
}
