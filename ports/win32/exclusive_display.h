// DirectDraw's exclusive full-screen mode at 512 x 384 x 32 and its primary
// surface, which frames are copied into as they are (frame_copy.h), one a
// vertical blank, which its clock waits for.
#pragma once

#include <windows.h>
// windows.h first: ddraw.h needs its types.
#include <ddraw.h>

#include "ports/win32/saver_window.h"
#include "ports/win32/win32_clock.h"
#include "shell/platform.h"

class ExclusiveDisplay final : public SaverDisplay {
 public:
  explicit ExclusiveDisplay(Win32SaverWindow& window) : saverWindow(window) {}
  bool open() override;
  FrameClock& clock() override { return win32Clock; }
  int refreshRate() override { return monitorRate; }
  // The pictures were made for this mode's refresh: one step each.
  StepPace stepPace() const override { return StepPace::everyRefresh; }
  void present(const FrameBuffer& frame) override;
  void pumpEvents(SaverEvents& events) override { saverWindow.takeOneMessage(events); }
  void close() override;

 private:
  bool openExclusive(HWND window);

  Win32SaverWindow& saverWindow;
  IDirectDraw* directDraw = nullptr;
  DDSURFACEDESC primaryDesc = {};
  IDirectDrawSurface* primarySurface = nullptr;
  // The primary surface once open has succeeded; frames are copied to it.
  IDirectDrawSurface* visibleSurface = nullptr;
  Win32Clock win32Clock;
  int monitorRate = 0;
};
