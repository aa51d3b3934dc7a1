// The display of the shell tests: every operation goes to the scripted fake
// platform, which records it.
#pragma once

#include <cstdint>

#include "shell/platform.h"
#include "sim/grid.h"

class DisplayDevice {
 public:
  WindowHandle open(InstanceHandle instance, WindowProc windowProc, const char* title, int width, int height,
                    int bitsPerPixel);
  void* getSurfaceMemory();
  int32_t waitForVerticalBlank();
  void close();
};

void presentFrame(void* screenMemory, const FrameBuffer& frame);
