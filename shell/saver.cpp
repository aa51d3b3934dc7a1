#include "run/saver_run.h"
#include "shell/platform.h"
#include "shell/shell.h"

SaverLoop startSaver(Platform& platform) {
  SettingsFileBytes settingsFile = platform.readSettingsFile();
  uint32_t now = platform.calendarTime();
  const Pixel* userPicture = platform.userPictureForRun();
  SaverSettings settings = applyBackgroundChoice(loadSettings(settingsFile, now), platform.backgroundForRun());
  SaverLoop loop{setUpSaverRun(now, settings, RunPictures{}, userPicture, chooseFrameKernels()), {}, false};
  // A run without its memory ends as one without a display: no frames.
  if (!loop.run) loop.input.endWithoutInput();
  return loop;
}

bool stepSaver(SaverLoop& loop, SaverDisplay& display, Nanoseconds now) {
  if (loop.framePending) {
    display.present(*loop.run->frame);
    display.pacer().framePresented(now, display.pacer().clock().now());
    loop.framePending = false;
    display.pumpEvents();
  }
  if (loop.input.ended()) return false;
  computeFrame(*loop.run);
  loop.framePending = true;
  return true;
}

int runSaver(Platform& platform, SaverDisplay& display) {
  SaverLoop loop = startSaver(platform);
  platform.hideCursor();
  if (!loop.input.ended() && !display.open(loop.input)) loop.input.endWithoutInput();
  if (!loop.input.ended()) {
    Pacer& pacer = display.pacer();
    while (stepSaver(loop, display, pacer.clock().now())) pacer.waitForFrame();
  }
  display.close();
  return loop.input.exitCode();
}
