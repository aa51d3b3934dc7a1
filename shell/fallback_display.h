// The first display, or the second where the first cannot open: a screen
// saver that shows nothing is worse than one shown another way (Windows'
// exclusive 512 x 384 mode, else the frame scaled onto the desktop).
#pragma once

#include "shell/platform.h"

class FallbackDisplay final : public SaverDisplay {
 public:
  FallbackDisplay(SaverDisplay& first, SaverDisplay& second) : first(first), second(second), active(&first) {}

  bool open() override {
    active = &first;
    if (first.open()) return true;
    // What the first obtained is given back before the second opens.
    first.close();
    active = &second;
    return second.open();
  }
  FrameClock& clock() override { return active->clock(); }
  int refreshRate() override { return active->refreshRate(); }
  StepPace stepPace() const override { return active->stepPace(); }
  bool presentationMayWait() const override { return active->presentationMayWait(); }
  void present(const FrameBuffer& frame) override { active->present(frame); }
  void pumpEvents(SaverEvents& events) override { active->pumpEvents(events); }
  void close() override { active->close(); }

 private:
  SaverDisplay& first;
  SaverDisplay& second;
  SaverDisplay* active;
};
