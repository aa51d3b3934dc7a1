// The Win32 display device: the saver window, DirectDraw's exclusive
// full-screen mode and the primary surface that frames are copied into.
#pragma once

#include <windows.h>
// windows.h first: ddraw.h needs its types.
#include <ddraw.h>

#include <cstddef>

#include "shell/platform.h"
#include "sim/grid.h"

class DisplayDevice {
 public:
  WindowHandle open(InstanceHandle instance, WindowProc windowProc, const char* title, int width, int height,
                    int bitsPerPixel);
  void* getSurfaceMemory();
  int32_t waitForVerticalBlank();
  void close();

  void* surfaceMemory;
  WNDCLASSA windowClass;
  IDirectDraw* directDraw;
  DDSURFACEDESC primaryDesc;
  IDirectDrawSurface* primarySurface;
};

// Copies blockCount 8-byte blocks from source to destination, in ascending
// address order and without conversion.
void copyFrame(void* destination, const void* source, size_t blockCount);

void presentFrame(void* screenMemory, const FrameBuffer& frame);
// The same onto a surface whose rows lie pitch bytes apart (at least 2,048).
void presentFrameAtPitch(void* screenMemory, long pitch, const FrameBuffer& frame);
