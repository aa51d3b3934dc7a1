#include <ctime>

#include "render/pictures.h"
#include "shell/platform.h"
#include "shell/saver_steps.h"
#include "shell/settings_directory.h"
#include "shell/shell.h"

uint8_t quitRequested;
WindowMessage lastMessage;

namespace {

DisplayDevice displayDevice;

// The box around the screen centre (256, 192) in which a mouse move does not
// count: the pointer may settle a pixel or two after the mode switch.
constexpr uint32_t kDeadZoneLeft = 254, kDeadZoneRight = 257;
constexpr uint32_t kDeadZoneTop = 191, kDeadZoneBottom = 193;

}  // namespace

MessageLong saverWindowProc(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) {
  switch (message) {
    case kWmDestroy: postQuitMessage(0); break;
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
  return defaultWindowProc(window, message, wParam, lParam);
}

int runSaver(InstanceHandle instance) {
  SettingsFileBytes settingsFile = readSettingsFile(findSettingsDirectory());
  uint32_t now = static_cast<uint32_t>(std::time(nullptr));
  userPicture = userPictureForRun();
  // A run without its memory ends as one without a display: no frames.
  if (!setUpSaverRun(settingsFile, now)) quitRequested += 1;
  hideCursor();
  if (quitRequested == 0 && displayDevice.open(instance, saverWindowProc, "k.e.l.v.o", kWidth, kHeight, 32) == nullptr)
    quitRequested += 1;

  while (quitRequested == 0) {
    computeFrame();
    displayDevice.waitForVerticalBlank();
    displayDevice.present(*frameBuffer);
    if (peekMessage(lastMessage)) {
      if (lastMessage.message == kWmQuit) quitRequested += 1;
      translateAndDispatchMessage(lastMessage);
    }
  }

  displayDevice.close();
  tearDownSaverRun();
  return static_cast<int>(lastMessage.wParam);
}
