#include "ports/linux/x11/x_image_presenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>

#include "ports/linux/process/error_line.h"

namespace {

constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

}  // namespace

void XImagePresenter::start(Display* displayToUse, Window windowToUse, Visual* visualToUse, int depthToUse,
                            const bool& lost) {
  display = displayToUse;
  displayLost = &lost;
  window = windowToUse;
  visual = visualToUse;
  depth = depthToUse;
  XGCValues values{};
  values.foreground = 0;  // black in every true-colour visual
  values.graphics_exposures = False;
  gc = XCreateGC(display, window, GCForeground | GCGraphicsExposures, &values);
  int firstEvent, firstError;
  sharedMemory = XQueryExtension(display, "MIT-SHM", &sharedMemoryOpcode, &firstEvent, &firstError) &&
                 XShmQueryExtension(display) && ImageByteOrder(display) == kHostByteOrder;
  if (!sharedMemory) sharedMemoryOpcode = -1;
}

bool XImagePresenter::noteError(int requestCode) {
  if (requestCode != sharedMemoryOpcode) return false;
  sharedMemoryError = true;
  return true;
}

void XImagePresenter::freeImage() {
  if (image == nullptr) return;
  if (imageShared) {
    if (!*displayLost) {
      XShmDetach(display, &segment);
      XSync(display, False);
    }
    shmdt(segment.shmaddr);
    image->data = nullptr;  // not the heap's
  }
  XDestroyImage(image);
  image = nullptr;
  imageShared = false;
}

// In a segment that the server maps too, so that a frame reaches it without
// a copy through the connection. A server that cannot map it (a remote one)
// answers the attach with an error: then never again.
bool XImagePresenter::makeSharedImage(int width, int height) {
  image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
  if (image == nullptr) return false;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  segment.shmaddr =
      segment.shmid < 0 ? reinterpret_cast<char*>(-1) : static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  bool attached = false;
  if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
    image->data = segment.shmaddr;
    segment.readOnly = False;
    sharedMemoryError = false;
    attached = XShmAttach(display, &segment) != 0;
    XSync(display, False);
    attached = attached && !sharedMemoryError && !*displayLost;
  }
  // Marked for removal now, the segment goes when both sides have let go,
  // however the program ends.
  if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
  if (attached) {
    imageShared = true;
    return true;
  }
  if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
  image = nullptr;
  sharedMemory = false;
  return false;
}

bool XImagePresenter::makePlainImage(int width, int height) {
  image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, static_cast<unsigned>(width),
                       static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return false;
  // The pixels are written in this machine's order; Xlib turns them into
  // the server's while it sends them, where the two differ.
  image->byte_order = kHostByteOrder;
  image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), height));
  if (image->data != nullptr) return true;
  XDestroyImage(image);
  image = nullptr;
  return false;
}

void XImagePresenter::paintBars() {
  XRectangle rectangles[4];
  for (int i = 0; i < layout.barCount; ++i) {
    const ScreenRect& bar = layout.bars[i];
    rectangles[i] = XRectangle{static_cast<short>(bar.x), static_cast<short>(bar.y),
                               static_cast<unsigned short>(bar.width), static_cast<unsigned short>(bar.height)};
  }
  if (layout.barCount > 0) XFillRectangles(display, window, gc, rectangles, layout.barCount);
}

void XImagePresenter::takeWindowSize(int width, int height) {
  WindowLayout next = layOutWindow(width, height);
  switch (actOnResize(layout, next)) {
    case ResizeAction::nothing: return;
    case ResizeAction::remakeImage: {
      freeImage();
      const ScreenRect& picture = next.picture;
      scaled.layOut(0, 0);
      if (picture.width > 0 && picture.height > 0) {
        if (!(sharedMemory && makeSharedImage(picture.width, picture.height)) &&
            !makePlainImage(picture.width, picture.height)) {
          printErrorLine("no memory for an image of %d x %d pixels", picture.width, picture.height);
        } else {
          scaled.layOut(picture.width, picture.height, true);
        }
      }
      break;
    }
    case ResizeAction::repaintBars: break;
  }
  layout = next;
  paintBars();
}

void XImagePresenter::present(const FrameBuffer& frame) {
  if (image == nullptr) return;
  if (scaled.draw(frame, {reinterpret_cast<uint8_t*>(image->data), image->bytes_per_line, image->width, image->height})
          .height <= 0)
    return;
  const ScreenRect& picture = layout.picture;
  auto width = static_cast<unsigned>(picture.width), height = static_cast<unsigned>(picture.height);
  if (imageShared) {
    XShmPutImage(display, window, gc, image, 0, 0, picture.x, picture.y, width, height, False);
    // The server reads the pixels while it carries the request out; the
    // next frame is written only once it has.
    XSync(display, False);
  } else {
    XPutImage(display, window, gc, image, 0, 0, picture.x, picture.y, width, height);
    XFlush(display);
  }
}

void XImagePresenter::stop() {
  if (display == nullptr) return;
  freeImage();
  if (gc != nullptr) XFreeGC(display, gc);
  gc = nullptr;
}
