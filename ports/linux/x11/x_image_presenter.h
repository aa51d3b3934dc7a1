// How the frame reaches a window of another program's: scaled into an X
// image the size of the picture, in memory shared with the server where the
// server takes it (MIT-SHM), and put into the window each frame; the black
// bars around it painted when the window changes size or is exposed
// (screen/hosted_window.h lays them out).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "screen/frame_scaling.h"
#include "screen/hosted_window.h"
#include "sim/grid.h"

class XImagePresenter {
 public:
  // For window, of this visual and depth, on display, whose loss the host
  // notes in displayLost; asks the server whether it takes shared images.
  void start(Display* display, Window window, Visual* visual, int depth, const bool& displayLost);
  // Lays the picture out for the window's size; the image is made again
  // only when the picture's size changes.
  void takeWindowSize(int width, int height);
  void paintBars();
  void present(const FrameBuffer& frame);
  // An X error of this request code came, perhaps one of the shared
  // memory's; false when it was not.
  bool noteError(int requestCode);
  // Gives the image and its segment back.
  void stop();

 private:
  bool makeSharedImage(int width, int height);
  bool makePlainImage(int width, int height);
  void freeImage();

  Display* display = nullptr;
  const bool* displayLost = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  WindowLayout layout = {};
  ScaledFrame scaled;       // over the whole image, which holds the picture alone
  XImage* image = nullptr;  // the picture's pixels; null while nothing is drawn
  XShmSegmentInfo segment = {};
  bool imageShared = false;     // image lives in the shared segment, attached to the server
  bool sharedMemory = false;    // the server may take shared images (until an attach fails)
  int sharedMemoryOpcode = -1;  // the extension's requests, to tell its errors apart
  bool sharedMemoryError = false;
};
