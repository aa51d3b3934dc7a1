// The saver's display on Linux: a borderless full-screen SDL window on the
// desktop's own resolution, the 512 x 384 frame scaled into it with its 4:3
// shape kept and black bars around it.
#pragma once

#include <chrono>
#include <cstdint>

#include "shell/linux/letterbox.h"
#include "shell/linux/linux_platform.h"
#include "sim/grid.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class DisplayDevice {
 public:
  WindowHandle open(InstanceHandle instance, WindowProc windowProc, const char* title, int width, int height,
                    int bitsPerPixel);
  // The device itself: frames are drawn through it, not into fixed memory.
  void* getSurfaceMemory();
  // Sleeps until the frame is due, so that the loop never runs faster than
  // the display refreshes, with or without a vsync that holds.
  int32_t waitForVerticalBlank();
  void close();

  PlatformWindow saverWindow;
  SDL_Window* window;
  // With a hardware renderer frames go through a streaming texture and a
  // presentation in step with the refresh; otherwise (no GPU, a virtual X
  // server) they are scaled straight into the window's own surface.
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  Letterbox windowBox;  // in window coordinates, where the mouse reports
  Letterbox outputBox;  // in the pixels drawn to
  std::chrono::steady_clock::duration refreshPeriod;
  std::chrono::steady_clock::time_point nextFrameTime;
  std::chrono::steady_clock::time_point frameStart;  // when the last wait ended
  bool opened;
};

void presentFrame(void* screenMemory, const FrameBuffer& frame);
