// DirectDraw's exclusive full-screen mode at 512 x 384 x 32 and its primary
// surface, which frames are copied into as they are (frame_copy.h), one a
// vertical blank: the display of the saver as it always was.
#pragma once

#include <windows.h>
// windows.h first: ddraw.h needs its types.
#include <ddraw.h>

#include <optional>

#include "ports/win32/saver_window.h"
#include "ports/win32/win32_clock.h"
#include "shell/platform.h"

class ExclusiveDisplay final : public SaverDisplay {
 public:
  explicit ExclusiveDisplay(Win32SaverWindow& window) : saverWindow(window) {}
  bool open(SaverInput& input) override;
  Pacer& pacer() override { return *framePacer; }
  void present(const FrameBuffer& frame) override;
  void pumpEvents() override { saverWindow.takeOneMessage(); }
  void close() override;

 private:
  bool openExclusive(HWND window);

  Win32SaverWindow& saverWindow;
  void* surfaceMemory = nullptr;  // where the first lock found the surface's pixels
  IDirectDraw* directDraw = nullptr;
  DDSURFACEDESC primaryDesc = {};
  IDirectDrawSurface* primarySurface = nullptr;
  // The primary surface once open has succeeded; frames are copied to it.
  IDirectDrawSurface* visibleSurface = nullptr;
  Win32Clock clock;
  std::optional<Pacer> framePacer;
};
