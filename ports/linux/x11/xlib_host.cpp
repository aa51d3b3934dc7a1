#include "ports/linux/x11/xlib_host.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdarg>
#include <cstdlib>

#include "ports/linux/process/error_line.h"
#include "ports/linux/x11/x_image_presenter.h"
#include "screen/hosted_window.h"

namespace {

// What a window that cannot be used ends the process with.
constexpr int kNoDisplayStatus = 0;  // as the full-screen saver without a display
constexpr int kCannotDrawStatus = 1;
constexpr int kNoSuchWindowStatus = 2;

}  // namespace

// The display's state, from open to close.
struct XlibHost::Connection {
  uint32_t hostWindow;  // as main named it
  Display* display;
  Window window;
  Window root;
  int width, height;  // the window's, as the server last told
  XImagePresenter presenter;
  int refreshRate;  // of the monitor that shows the window's centre
  bool openFailed;
  int failureStatus;
  // Seen by the event and error handlers, acted on between frames.
  bool sizeChanged;
  bool barsExposed;
  bool windowGone;
  bool displayLost;
};

namespace {

using XlibConnection = XlibHost::Connection;

// Xlib calls its error handlers with the display alone; they note what
// happened in the connection that is open.
XlibConnection* errorTarget;

bool gone(const XlibConnection& device) { return device.windowGone || device.displayLost; }

[[gnu::format(printf, 3, 4)]] bool failOpen(XlibConnection& device, int status, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  printErrorLineV(format, arguments);
  va_end(arguments);
  device.openFailed = true;
  device.failureStatus = status;
  return false;
}

// Errors come late and to this handler rather than to the call that caused
// them; Xlib's own would print and end the process with 1.
int noteXError(Display*, XErrorEvent* error) {
  if (errorTarget == nullptr) return 0;
  XlibConnection& device = *errorTarget;
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && error->resourceid == device.window) {
    device.windowGone = true;
  } else {
    device.presenter.noteError(error->request_code);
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
  MonitorRate monitors[kMostMonitors];
  int count = 0;
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(device.display, device.root)) {
    for (int i = 0; i < resources->ncrtc && count < kMostMonitors; ++i) {
      XRRCrtcInfo* crtc = XRRGetCrtcInfo(device.display, resources, resources->crtcs[i]);
      if (crtc == nullptr) continue;
      for (int m = 0; m < resources->nmode && crtc->mode != None; ++m) {
        const XRRModeInfo& mode = resources->modes[m];
        if (mode.id != crtc->mode) continue;
        int rate = modeRefreshRate(mode.dotClock, mode.hTotal, mode.vTotal, (mode.modeFlags & RR_Interlace) != 0,
                                   (mode.modeFlags & RR_DoubleScan) != 0);
        monitors[count++] = MonitorRate{
            {crtc->x, crtc->y, static_cast<int32_t>(crtc->width), static_cast<int32_t>(crtc->height)}, rate};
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

XlibHost::XlibHost(uint32_t window) : connection(std::make_unique<Connection>()) { connection->hostWindow = window; }

XlibHost::~XlibHost() {
  if (errorTarget == connection.get()) errorTarget = nullptr;
}

int XlibHost::refreshRate() { return connection->refreshRate; }

bool XlibHost::open() {
  XlibConnection& device = *connection;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0')
    return failOpen(device, kNoDisplayStatus, "no display to draw on: DISPLAY is not set");
  errorTarget = &device;
  XSetErrorHandler(noteXError);
  XSetIOErrorHandler(noteDisplayLost);
  device.display = XOpenDisplay(nullptr);
  if (device.display == nullptr) return failOpen(device, kNoDisplayStatus, "cannot open the display '%s'", name);
  XSetIOErrorExitHandler(device.display, keepRunningAfterDisplayLost, nullptr);

  device.window = device.hostWindow == None ? DefaultRootWindow(device.display) : device.hostWindow;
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
  device.width = attributes.width;
  device.height = attributes.height;
  // The window's size, its end and what needs painting again; input is the
  // business of the window's owner.
  XSelectInput(device.display, device.window, StructureNotifyMask | ExposureMask);
  device.presenter.start(device.display, device.window, attributes.visual, attributes.depth, device.displayLost);
  device.presenter.takeWindowSize(device.width, device.height);
  device.refreshRate = measureRefreshRate(device);
  XFlush(device.display);
  return true;
}

void XlibHost::present(const FrameBuffer& frame) {
  XlibConnection& device = *connection;
  if (!gone(device)) device.presenter.present(frame);
}

void XlibHost::pumpEvents(SaverEvents& events) {
  XlibConnection& device = *connection;
  if (device.display == nullptr) return;
  takeEvents(device);
  if (gone(device)) {
    events.add(windowClosed());
    return;
  }
  if (device.sizeChanged) {
    device.sizeChanged = false;
    device.presenter.takeWindowSize(device.width, device.height);
    device.refreshRate = measureRefreshRate(device);
  }
  if (device.barsExposed) {
    device.barsExposed = false;
    device.presenter.paintBars();
  }
}

void XlibHost::close() {
  XlibConnection& device = *connection;
  if (device.display == nullptr) return;
  device.presenter.stop();
  XCloseDisplay(device.display);
  device.display = nullptr;
}

int XlibHost::exitStatus(int runResult) const { return connection->openFailed ? connection->failureStatus : runResult; }
