// kelvo --fps: a display that shows the frames through another and tells,
// once a second on standard error, how many steps and presentations that
// second had and the processor time a step took (run/frame_rate.h).
#pragma once

#include "run/frame_rate.h"
#include "shell/platform.h"

class FrameRateDisplay final : public SaverDisplay {
 public:
  explicit FrameRateDisplay(SaverDisplay& shown) : shown(shown) {}

  bool open() override;
  FrameClock& clock() override { return shown.clock(); }
  int refreshRate() override { return shown.refreshRate(); }
  StepPace stepPace() const override { return shown.stepPace(); }
  bool presentationMayWait() const override { return shown.presentationMayWait(); }
  void present(const FrameBuffer& frame) override;
  void pumpEvents(SaverEvents& events) override;
  void close() override { shown.close(); }

 private:
  SaverDisplay& shown;
  FrameRateCount count = {};
  // The thread's processor time when the loop last left the display: what
  // it used from then to the next presentation was the step (the sleep
  // between uses none).
  Nanoseconds leftDisplay = 0;
};
