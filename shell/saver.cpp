#include <optional>

#include "run/saver_run.h"
#include "shell/platform.h"
#include "shell/shell.h"

namespace {

// The box around the screen centre (256, 192) in which a mouse move does not
// count: the pointer may settle a pixel or two after the mode switch.
constexpr uint32_t kDeadZoneLeft = 254, kDeadZoneRight = 257;
constexpr uint32_t kDeadZoneTop = 191, kDeadZoneBottom = 193;

}  // namespace

MessageLong SaverWindow::handleMessage(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) {
  switch (message) {
    case kWmDestroy: platform.postQuitMessage(0); break;
    case kWmKeyDown:
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmMButtonDown: quitRequested += 1; break;
    case kWmMouseMove: {
      // Coordinates are unsigned 16-bit, so a negative one counts as far away.
      uint32_t x = static_cast<uint32_t>(lParam) & 0xFFFF;
      uint32_t y = (static_cast<uint32_t>(lParam) >> 16) & 0xFFFF;
      if (x < kDeadZoneLeft || x > kDeadZoneRight) quitRequested += 1;
      if (y < kDeadZoneTop || y > kDeadZoneBottom) quitRequested += 1;
      break;
    }
    default: break;
  }
  return platform.defaultWindowProc(window, message, wParam, lParam);
}

int runSaver(Platform& platform, DisplayDevice& display) {
  SettingsFileBytes settingsFile = platform.readSettingsFile();
  uint32_t now = platform.calendarTime();
  const Pixel* userPicture = platform.userPictureForRun();
  SaverSettings settings = applyBackgroundChoice(loadSettings(settingsFile, now), platform.backgroundForRun());
  SaverWindow saverWindow(platform);
  std::optional<SaverRun> run = setUpSaverRun(now, settings, RunPictures{}, userPicture, chooseFrameKernels());
  // A run without its memory ends as one without a display: no frames.
  if (!run) saverWindow.quitRequested += 1;
  platform.hideCursor();
  if (saverWindow.quitRequested == 0 && display.open(saverWindow, "k.e.l.v.o", kWidth, kHeight, 32) == nullptr)
    saverWindow.quitRequested += 1;

  WindowMessage lastMessage{};
  while (saverWindow.quitRequested == 0) {
    computeFrame(*run);
    display.waitForVerticalBlank();
    display.present(*run->frame);
    display.pumpEvents();
    if (platform.peekMessage(lastMessage)) {
      if (lastMessage.message == kWmQuit) saverWindow.quitRequested += 1;
      platform.translateAndDispatchMessage(lastMessage);
    }
  }

  display.close();
  return static_cast<int>(lastMessage.wParam);
}
