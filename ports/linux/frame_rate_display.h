// kelvo --fps: a display that shows the frames through another and tells,
// once a second on standard error, how many steps and presentations that
// second had and the processor time a step took (run/frame_rate.h).
#pragma once

#include "run/frame_rate.h"
#include "shell/platform.h"

class FrameRateDisplay final : public DisplayDevice {
 public:
  explicit FrameRateDisplay(DisplayDevice& shown) : shown(shown) {}

  WindowHandle open(MessageHandler& saverWindow, const char* title, int width, int height, int bitsPerPixel) override;
  int32_t waitForVerticalBlank() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override;
  void close() override { shown.close(); }

 private:
  DisplayDevice& shown;
  FrameRateCount count = {};
  // The thread's processor time when the loop last left the display: what
  // it used from then to the next wait was the step (and the few messages
  // taken before it).
  Nanoseconds leftDisplay = 0;
};
