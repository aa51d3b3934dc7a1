#include "settings/settings.h"
#include "shell/shell.h"

namespace {

const char kAboutText[] =
    "Kelvo 1.0\n\n"
    "Liquid ripples over a picture, lit by a wandering light.\n"
    "Written by the Kelvo developers.";

uint16_t lowWord(MessageParam value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t highWord(MessageParam value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

}  // namespace

void SetupDialog::close(WindowHandle dialog) {
  platform.endDialog(dialog, 0);
  platform.destroyWindow(dialog);
  platform.destroyWindow(owner);
}

void SetupDialog::refresh(WindowHandle dialog) {
  if (settings.displayMode == 2) {
    platform.setButtonCheck(dialog, kIdKelvo, false);
    platform.setButtonCheck(dialog, kIdCheckers, false);
    platform.setButtonCheck(dialog, kIdNorvaLogo, false);
    platform.setButtonCheck(dialog, kIdCycleImages, true);
    return;
  }
  // An index from a hand-made file that names no picture checks nothing.
  if (settings.displayMode != 1 || settings.pictureIndex > 2) return;
  platform.setButtonCheck(dialog, kIdKelvo, settings.pictureIndex == 0);
  platform.setButtonCheck(dialog, kIdCheckers, settings.pictureIndex == 1);
  platform.setButtonCheck(dialog, kIdNorvaLogo, settings.pictureIndex == 2);
  platform.setButtonCheck(dialog, kIdCycleImages, false);
}

MessageLong SetupDialog::handleMessage(WindowHandle dialog, uint32_t message, MessageParam wParam, MessageLong) {
  if (message == kWmInitDialog) {
    refresh(dialog);
    return 0;
  }
  if (message != kWmCommand) return 0;
  int id = lowWord(wParam);
  bool clicked = highWord(wParam) == 0;
  switch (id) {
    case kIdOk:
      if (!clicked) break;
      if (!platform.saveSettingsFile(settingsFileBytes(settings)))
        platform.showMessageBox(nullptr, "could not write kelvo.ini file", "ERROR");
      close(dialog);
      break;
    case kIdCancel: close(dialog); break;
    case kIdAbout: platform.showMessageBox(dialog, kAboutText, "About"); break;
    case kIdKelvo:
    case kIdCheckers:
    case kIdNorvaLogo:
    case kIdCycleImages:
      if (clicked)
        settings = id == kIdCycleImages ? SaverSettings{2, 0} : SaverSettings{1, static_cast<uint8_t>(id - kIdKelvo)};
      refresh(dialog);
      break;
    default:
      // The NORVA dots are decoration: a click only puts the picture marks back.
      if (id >= kIdFirstDot && id <= kIdLastDot) refresh(dialog);
      break;
  }
  return 0;
}

MessageLong SetupOwner::handleMessage(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) {
  if (message == kWmDestroy) platform.postQuitMessage(0);
  return platform.defaultWindowProc(window, message, wParam, lParam);
}

int runSetup(Platform& platform, SaverSettings settings) {
  SetupOwner ownerWindow(platform);
  WindowHandle owner = platform.createSetupOwnerWindow(ownerWindow);
  if (owner == nullptr) return 0;
  SetupDialog dialog(platform, settings, owner);
  // The run ends through the owner's destruction; a dialog that never
  // opened must not leave the loop below waiting for ever.
  if (!platform.runSetupDialog(owner, dialog)) platform.destroyWindow(owner);
  WindowMessage message{};
  while (platform.getMessage(message)) platform.translateAndDispatchMessage(message);
  return static_cast<int>(message.wParam);
}
