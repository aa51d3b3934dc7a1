// The saver in a window that another program owns: a saver daemon's window
// (--root with XSCREENSAVER_WINDOW), a settings tool's preview
// (--window-id), or the root window. Plain Xlib, no toolkit and no OpenGL:
// the frame is scaled into an X image the size of the picture, in memory
// shared with the server where the server takes it, and put into the window
// each frame; the black bars around it are painted when the window changes
// size or is exposed. The owner ends the run: no input is selected, the
// pointer is left alone, and a signal to end (ending_signals.h), the
// window's destruction and the loss of the display each end it as the
// window's destruction does, with 0.
#include "ports/linux/xlib_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ports/linux/command_line.h"
#include "ports/linux/ending_signals.h"
#include "ports/linux/error_line.h"
#include "ports/linux/frame_scaling.h"
#include "ports/linux/hosted_window.h"
#include "run/pacing.h"
#include "sim/grid.h"

namespace {

// What a window that cannot be used ends the process with.
constexpr int kNoDisplayStatus = 0;  // as the full-screen saver without a display
constexpr int kCannotDrawStatus = 1;
constexpr int kNoSuchWindowStatus = 2;

constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

}  // namespace

// The display's state, from open to close.
struct XlibDisplay::Connection {
  MessageQueue* messages;
  uint32_t hostWindow;  // as main named it
  PlatformWindow saverWindow;
  Display* display;
  Window window;
  Window root;
  Visual* visual;
  int depth;
  GC gc;
  int width, height;  // the window's, as the server last told
  WindowLayout layout;
  FrameScaler scaler;
  XImage* image;  // the picture's pixels; null while nothing is drawn
  XShmSegmentInfo segment;
  bool imageShared;        // image lives in the shared segment, attached to the server
  bool sharedMemory;       // the server may take shared images (until an attach fails)
  int sharedMemoryOpcode;  // the extension's requests, to tell its errors apart
  bool sharedMemoryError;
  FramePacing pacing;
  bool openFailed;
  int failureStatus;
  // Seen by the event and error handlers, acted on between frames.
  bool sizeChanged;
  bool barsExposed;
  bool windowGone;
  bool displayLost;
  bool destroyPosted;
};

namespace {

using XlibConnection = XlibDisplay::Connection;

// Xlib calls its error handlers with the display alone; they note what
// happened in the connection that is open.
XlibConnection* errorTarget;

Nanoseconds clockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool ending(const XlibConnection& device) { return endingSignalArrived() || device.windowGone || device.displayLost; }

[[gnu::format(printf, 3, 4)]] WindowHandle failOpen(XlibConnection& device, int status, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  printErrorLineV(format, arguments);
  va_end(arguments);
  device.openFailed = true;
  device.failureStatus = status;
  return nullptr;
}

// Errors come late and to this handler rather than to the call that caused
// them; Xlib's own would print and end the process with 1.
int noteXError(Display*, XErrorEvent* error) {
  if (errorTarget == nullptr) return 0;
  XlibConnection& device = *errorTarget;
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && error->resourceid == device.window) {
    device.windowGone = true;
  } else if (error->request_code == device.sharedMemoryOpcode) {
    device.sharedMemoryError = true;
  }
  return 0;
}

// The connection broke (the server ended or went away). Xlib's default
// prints and ends the process with 1; here the run ends in order, with 0.
// The exit handler returning is what keeps Xlib from ending the process;
// every later call on the display then does nothing.
int noteDisplayLost(Display*) {
  if (errorTarget == nullptr) return 0;
  if (!errorTarget->displayLost) printErrorLine("the display went away");
  errorTarget->displayLost = true;
  return 0;
}

void keepRunningAfterDisplayLost(Display*, void*) {}

bool takesFramePixels(Display* display, const Visual* visual, int depth) {
  if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF)
    return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool fits = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) fits = formats[i].bits_per_pixel == 32;
  if (formats != nullptr) XFree(formats);
  return fits;
}

// The refresh rate of the monitor that shows the window's centre, else the
// screen's current rate, else 0 (which paces at 60 Hz).
int measureRefreshRate(const XlibConnection& device) {
  int firstEvent, firstError;
  if (!XRRQueryExtension(device.display, &firstEvent, &firstError)) return 0;
  int centreX = 0, centreY = 0;
  Window child;
  XTranslateCoordinates(device.display, device.window, device.root, device.width / 2, device.height / 2, &centreX,
                        &centreY, &child);
  constexpr int kMaxMonitors = 16;
  MonitorArea monitors[kMaxMonitors];
  int count = 0;
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(device.display, device.root)) {
    for (int i = 0; i < resources->ncrtc && count < kMaxMonitors; ++i) {
      XRRCrtcInfo* crtc = XRRGetCrtcInfo(device.display, resources, resources->crtcs[i]);
      if (crtc == nullptr) continue;
      for (int m = 0; m < resources->nmode && crtc->mode != None; ++m) {
        const XRRModeInfo& mode = resources->modes[m];
        if (mode.id != crtc->mode) continue;
        int rate = modeRefreshRate(mode.dotClock, mode.hTotal, mode.vTotal, (mode.modeFlags & RR_Interlace) != 0,
                                   (mode.modeFlags & RR_DoubleScan) != 0);
        monitors[count++] =
            MonitorArea{crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height), rate};
      }
      XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
  }
  int rate = refreshRateAt(monitors, count, centreX, centreY);
  if (rate == 0) {
    if (XRRScreenConfiguration* configuration = XRRGetScreenInfo(device.display, device.root)) {
      rate = XRRConfigCurrentRate(configuration);
      XRRFreeScreenConfigInfo(configuration);
    }
  }
  return rate;
}

void freeImage(XlibConnection& device) {
  if (device.image == nullptr) return;
  if (device.imageShared) {
    if (!device.displayLost) {
      XShmDetach(device.display, &device.segment);
      XSync(device.display, False);
    }
    shmdt(device.segment.shmaddr);
    device.image->data = nullptr;  // not the heap's
  }
  XDestroyImage(device.image);
  device.image = nullptr;
  device.imageShared = false;
}

// In a segment that the server maps too, so that a frame reaches it without
// a copy through the connection. A server that cannot map it (a remote one)
// answers the attach with an error: then never again.
bool makeSharedImage(XlibConnection& device, int width, int height) {
  XShmSegmentInfo& segment = device.segment;
  device.image = XShmCreateImage(device.display, device.visual, device.depth, ZPixmap, nullptr, &segment,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (device.image == nullptr) return false;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(device.image->bytes_per_line) * height, IPC_CREAT | 0600);
  segment.shmaddr =
      segment.shmid < 0 ? reinterpret_cast<char*>(-1) : static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  bool attached = false;
  if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
    device.image->data = segment.shmaddr;
    segment.readOnly = False;
    device.sharedMemoryError = false;
    attached = XShmAttach(device.display, &segment) != 0;
    XSync(device.display, False);
    attached = attached && !device.sharedMemoryError && !device.displayLost;
  }
  // Marked for removal now, the segment goes when both sides have let go,
  // however the program ends.
  if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
  if (attached) {
    device.imageShared = true;
    return true;
  }
  if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
  device.image->data = nullptr;
  XDestroyImage(device.image);
  device.image = nullptr;
  device.sharedMemory = false;
  return false;
}

bool makePlainImage(XlibConnection& device, int width, int height) {
  device.image = XCreateImage(device.display, device.visual, static_cast<unsigned>(device.depth), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (device.image == nullptr) return false;
  // The pixels are written in this machine's order; Xlib turns them into
  // the server's while it sends them, where the two differ.
  device.image->byte_order = kHostByteOrder;
  device.image->data = static_cast<char*>(std::calloc(static_cast<size_t>(device.image->bytes_per_line), height));
  if (device.image->data != nullptr) return true;
  XDestroyImage(device.image);
  device.image = nullptr;
  return false;
}

void paintBars(const XlibConnection& device) {
  XRectangle rectangles[4];
  const WindowLayout& layout = device.layout;
  for (int i = 0; i < layout.barCount; ++i) {
    const Letterbox& bar = layout.bars[i];
    rectangles[i] = XRectangle{static_cast<short>(bar.x), static_cast<short>(bar.y),
                               static_cast<unsigned short>(bar.width), static_cast<unsigned short>(bar.height)};
  }
  if (layout.barCount > 0) XFillRectangles(device.display, device.window, device.gc, rectangles, layout.barCount);
}

// Lays the window out for its size as last told; the image is made again
// only when the picture's size changes.
void takeWindowSize(XlibConnection& device) {
  WindowLayout layout = layOutWindow(device.width, device.height);
  switch (actOnResize(device.layout, layout)) {
    case ResizeAction::nothing: return;
    case ResizeAction::remakeImage: {
      freeImage(device);
      const Letterbox& picture = layout.picture;
      prepareScaler(device.scaler, 0, 0);
      if (picture.width > 0 && picture.height > 0) {
        if (!(device.sharedMemory && makeSharedImage(device, picture.width, picture.height)) &&
            !makePlainImage(device, picture.width, picture.height)) {
          printErrorLine("no memory for an image of %d x %d pixels", picture.width, picture.height);
        } else {
          prepareScaler(device.scaler, picture.width, picture.height);
        }
      }
      break;
    }
    case ResizeAction::repaintBars: break;
  }
  device.layout = layout;
  paintBars(device);
}

// Moves what the server has sent into the state, without blocking.
void takeEvents(XlibConnection& device) {
  while (!device.displayLost && XPending(device.display) > 0) {
    XEvent event;
    XNextEvent(device.display, &event);
    switch (event.type) {
      case ConfigureNotify:
        if (event.xconfigure.window != device.window) break;
        device.width = event.xconfigure.width;
        device.height = event.xconfigure.height;
        device.sizeChanged = true;
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == device.window) device.windowGone = true;
        break;
      case Expose: device.barsExposed = true; break;
      default: break;
    }
  }
}

}  // namespace

XlibDisplay::XlibDisplay(MessageQueue& messages, uint32_t window) : connection(std::make_unique<Connection>()) {
  connection->messages = &messages;
  connection->hostWindow = window;
}

XlibDisplay::~XlibDisplay() {
  if (errorTarget == connection.get()) errorTarget = nullptr;
}

WindowHandle XlibDisplay::open(MessageHandler& saverWindow, const char*, int, int, int) {
  // Asked to end before anything is shown: the run ends without frames, with 0.
  if (endingSignalArrived()) return nullptr;
  XlibConnection& device = *connection;
  device.saverWindow = PlatformWindow{&saverWindow, nullptr, nullptr};
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0')
    return failOpen(device, kNoDisplayStatus, "no display to draw on: DISPLAY is not set");
  errorTarget = &device;
  XSetErrorHandler(noteXError);
  XSetIOErrorHandler(noteDisplayLost);
  device.display = XOpenDisplay(nullptr);
  if (device.display == nullptr) return failOpen(device, kNoDisplayStatus, "cannot open the display '%s'", name);
  XSetIOErrorExitHandler(device.display, keepRunningAfterDisplayLost, nullptr);

  device.window = device.hostWindow == kRootWindow ? DefaultRootWindow(device.display) : device.hostWindow;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(device.display, device.window, &attributes) == 0) {
    if (device.displayLost) return failOpen(device, kNoDisplayStatus, "the display '%s' went away", name);
    return failOpen(device, kNoSuchWindowStatus, "there is no window 0x%lx on the display '%s'", device.window, name);
  }
  if (attributes.c_class != InputOutput || !takesFramePixels(device.display, attributes.visual, attributes.depth))
    return failOpen(device, kCannotDrawStatus,
                    "cannot draw into window 0x%lx: it does not take true-colour pixels of 32 bits as 0xRRGGBB "
                    "(its depth is %d)",
                    device.window, attributes.depth);
  device.root = attributes.root;
  device.visual = attributes.visual;
  device.depth = attributes.depth;
  device.width = attributes.width;
  device.height = attributes.height;
  // The window's size, its end and what needs painting again; input is the
  // business of the window's owner.
  XSelectInput(device.display, device.window, StructureNotifyMask | ExposureMask);
  XGCValues values{};
  values.foreground = 0;  // black in every true-colour visual
  values.graphics_exposures = False;
  device.gc = XCreateGC(device.display, device.window, GCForeground | GCGraphicsExposures, &values);

  int firstEvent, firstError;
  device.sharedMemory =
      XQueryExtension(device.display, "MIT-SHM", &device.sharedMemoryOpcode, &firstEvent, &firstError) &&
      XShmQueryExtension(device.display) && ImageByteOrder(device.display) == kHostByteOrder;
  if (!device.sharedMemory) device.sharedMemoryOpcode = -1;
  takeWindowSize(device);
  device.pacing = startPacing(StepPace::aboutSixtyASecond, measureRefreshRate(device), clockNow());
  XFlush(device.display);
  return &device.saverWindow;
}

int32_t XlibDisplay::waitForVerticalBlank() {
  XlibConnection& device = *connection;
  for (;;) {
    takeEvents(device);
    if (ending(device)) break;
    Nanoseconds left = device.pacing.due - clockNow();
    if (left <= 0) break;
    // Wakes for the server's events and for a signal, else when the frame
    // is due.
    pollfd sources[2] = {{ConnectionNumber(device.display), POLLIN, 0}, {endingSignalDescriptor(), POLLIN, 0}};
    timespec timeout{static_cast<time_t>(left / kSecond), static_cast<long>(left % kSecond)};
    ppoll(sources, 2, &timeout, nullptr);
  }
  waitEnded(device.pacing, clockNow());
  return 0;
}

void XlibDisplay::present(const FrameBuffer& frame) {
  XlibConnection& device = *connection;
  Nanoseconds start = clockNow();
  if (device.image != nullptr && !ending(device)) {
    scaleFrame(device.scaler, frame, reinterpret_cast<uint8_t*>(device.image->data), device.image->bytes_per_line);
    const Letterbox& picture = device.layout.picture;
    auto width = static_cast<unsigned>(picture.width), height = static_cast<unsigned>(picture.height);
    if (device.imageShared) {
      XShmPutImage(device.display, device.window, device.gc, device.image, 0, 0, picture.x, picture.y, width, height,
                   False);
      // The server reads the pixels while it carries the request out; the
      // next frame is written only once it has.
      XSync(device.display, False);
    } else {
      XPutImage(device.display, device.window, device.gc, device.image, 0, 0, picture.x, picture.y, width, height);
      XFlush(device.display);
    }
  }
  framePresented(device.pacing, start, clockNow(), false);
}

void XlibDisplay::pumpEvents() {
  XlibConnection& device = *connection;
  if (device.display == nullptr) return;
  takeEvents(device);
  if (ending(device)) {
    if (!device.destroyPosted) device.messages->post(WindowMessage{&device.saverWindow, kWmDestroy, 0, 0});
    device.destroyPosted = true;
    return;
  }
  if (device.sizeChanged) {
    device.sizeChanged = false;
    takeWindowSize(device);
    changeRefreshRate(device.pacing, measureRefreshRate(device));
  }
  if (device.barsExposed) {
    device.barsExposed = false;
    paintBars(device);
  }
}

void XlibDisplay::close() {
  XlibConnection& device = *connection;
  if (device.display == nullptr) return;
  freeImage(device);
  if (device.gc != nullptr) XFreeGC(device.display, device.gc);
  device.gc = nullptr;
  XCloseDisplay(device.display);
  device.display = nullptr;
}

int XlibDisplay::exitStatus(int runResult) const {
  return connection->openFailed ? connection->failureStatus : runResult;
}
