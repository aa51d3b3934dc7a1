// The saver's own full-screen windows on SDL2, one on every display, each
// showing the frame scaled with its shape kept: the display, the pacing of
// the frame loop, and SDL input posted as the window messages that the
// saver window's procedure understands. SDL is loaded when it opens.
#pragma once

#include <memory>

#include "ports/linux/linux_platform.h"

class SdlDisplay final : public DisplayDevice {
 public:
  // Input goes into messages, as messages to the saver window.
  explicit SdlDisplay(MessageQueue& messages);
  ~SdlDisplay() override;

  WindowHandle open(MessageHandler& saverWindow, const char* title, int width, int height, int bitsPerPixel) override;
  int32_t waitForVerticalBlank() override;
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override;
  void close() override;

  // The windows and their state, from open to close.
  struct Screens;

 private:
  std::unique_ptr<Screens> screens;
};
