#include "run/saver_run.h"
#include "shell/platform.h"
#include "shell/shell.h"

SaverLoop startSaver(Platform& platform) {
  SettingsFileBytes settingsFile = platform.readSettingsFile();
  uint32_t now = platform.calendarTime();
  const Pixel* userPicture = platform.userPictureForRun();
  SaverLoop loop{.run = startSaverRun(settingsFile, now, platform.backgroundForRun(), RunPictures{}, userPicture,
                                      chooseFrameKernels())};
  // A run without its memory ends as one without a display: no frames.
  if (!loop.run) loop.input.endWithoutInput();
  return loop;
}

namespace {

// What the display has seen since the last pump, and a request to end,
// taken as input; a new refresh rate told to the pacer.
void takeEvents(SaverLoop& loop, Platform& platform, SaverDisplay& display) {
  loop.events.clear();
  display.pumpEvents(loop.events);
  loop.input.take(loop.events);
  // A signal to end is a close request, as a window system's own would be.
  if (platform.endRequested()) loop.input.take(windowClosed());
  if (display.refreshRate() != loop.refreshRate) {
    loop.refreshRate = display.refreshRate();
    loop.pacer->changeRefreshRate(loop.refreshRate);
  }
}

}  // namespace

bool openSaverDisplay(SaverLoop& loop, Platform& platform, SaverDisplay& display) {
  // Asked to end before anything is shown: the run ends without frames, with 0.
  if (!loop.input.ended() && (platform.endRequested() || !display.open())) loop.input.endWithoutInput();
  if (loop.input.ended()) return false;
  loop.refreshRate = display.refreshRate();
  loop.pacer.emplace(display.clock(), display.stepPace(), loop.refreshRate, display.presentationMayWait());
  // Where the pointer starts, and what came while the display opened: input
  // then ends the run before any frame.
  takeEvents(loop, platform, display);
  return !loop.input.ended();
}

bool stepSaver(SaverLoop& loop, Platform& platform, SaverDisplay& display, Nanoseconds now) {
  if (loop.framePending) {
    display.present(*loop.run->frame);
    loop.pacer->framePresented(now, display.clock().now());
    loop.framePending = false;
    takeEvents(loop, platform, display);
  }
  if (loop.input.ended()) return false;
  computeFrame(*loop.run);
  loop.framePending = true;
  return true;
}

int runSaver(Platform& platform, SaverDisplay& display) {
  SaverLoop loop = startSaver(platform);
  platform.hideCursor();
  if (openSaverDisplay(loop, platform, display))
    while (stepSaver(loop, platform, display, display.clock().now())) loop.pacer->waitForFrame();
  display.close();
  return loop.input.exitCode();
}
