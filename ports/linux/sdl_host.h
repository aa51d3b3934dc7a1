// The saver's own full-screen windows on SDL2, one on every display, each
// showing the frame scaled with its shape kept (sdl_presenter.h): the
// windows as the displays come and go (screen/window_plan.h), SDL's input as
// saver events (sdl_events.h), and the pacer over the port's clock. SDL is
// loaded when it opens.
#pragma once

#include <memory>

#include "ports/linux/steady_clock.h"
#include "shell/platform.h"

class SdlHost final : public SaverDisplay {
 public:
  SdlHost();
  ~SdlHost() override;

  bool open(SaverInput& input) override;
  Pacer& pacer() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override;
  void close() override;

  // The windows and their state, from open to close.
  struct Screens;

 private:
  SteadyClock clock;
  std::unique_ptr<Screens> screens;
};
