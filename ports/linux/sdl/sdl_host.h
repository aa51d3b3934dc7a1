// The saver's own full-screen windows on SDL2, one on every display, each
// showing the frame scaled with its shape kept (sdl_presenter.h): the
// windows as the displays come and go (screen/window_plan.h), SDL's input as
// saver events (sdl_events.h), the first window's display's refresh rate
// and the port's clock. SDL is loaded when it opens.
#pragma once

#include <memory>

#include "ports/linux/process/steady_clock.h"
#include "shell/platform.h"

class SdlHost final : public SaverDisplay {
 public:
  SdlHost();
  ~SdlHost() override;

  bool open() override;
  FrameClock& clock() override { return steadyClock; }
  int refreshRate() override;
  bool presentationMayWait() const override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents(SaverEvents& events) override;
  void close() override;

  // The windows and their state, from open to close.
  struct Screens;

 private:
  SteadyClock steadyClock;
  std::unique_ptr<Screens> screens;
};
