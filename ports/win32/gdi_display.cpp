#include "ports/win32/gdi_display.h"

#include "ports/win32/windowed_frame.h"
#include "screen/letterbox.h"

namespace {

int desktopRefreshRate() {
  HDC screen = GetDC(nullptr);
  int rate = screen != nullptr ? GetDeviceCaps(screen, VREFRESH) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return rate;
}

// The desktop's monitors as Windows lists them, in its coordinates, at most
// kListed of them (more would be left uncovered, on the desk of a wall of
// screens).
struct DesktopMonitors {
  static constexpr int kListed = kMostListedMonitors;
  DeskMonitor area[kListed];
  int count;
};

BOOL CALLBACK listMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM listParam) {
  auto& list = *reinterpret_cast<DesktopMonitors*>(listParam);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (list.count < DesktopMonitors::kListed && GetMonitorInfoA(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    list.area[list.count++] = {{r.left, r.top, r.right - r.left, r.bottom - r.top},
                               (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
  }
  return TRUE;
}

// Every monitor, or where none is listed the primary screen alone.
DesktopMonitors desktopMonitors() {
  DesktopMonitors list{};
  EnumDisplayMonitors(nullptr, nullptr, listMonitor, reinterpret_cast<LPARAM>(&list));
  if (list.count == 0) list = {{{{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, true}}, 1};
  return list;
}

}  // namespace

// The window over every monitor, on top of everything, and the frame's place
// on each.
void GdiDisplay::coverEveryMonitor() {
  DesktopMonitors listed = desktopMonitors();
  monitors = layOutMonitors(listed.area, listed.count);
  barsShown = false;
  saverWindow.showScaled(pointerFrame());
  SetWindowPos(window, HWND_TOPMOST, monitors.windowLeft, monitors.windowTop, monitors.windowWidth,
               monitors.windowHeight, SWP_SHOWWINDOW);
}

ScreenRect GdiDisplay::pointerFrame() const {
  return monitors.count > 0 ? monitors.frame[monitors.pointerMonitor] : fitFrame(kWidth, kHeight);
}

// A new desktop mode brings new monitors and perhaps a new rate; a repaint
// paints over the bars.
void GdiDisplay::pumpEvents(SaverEvents& events) {
  saverWindow.takeOneMessage(events);
  if (saverWindow.takeDisplayChanged()) {
    coverEveryMonitor();
    desktopRate = desktopRefreshRate();
  }
  if (saverWindow.takeRepainted()) barsShown = false;
}

bool GdiDisplay::open() {
  window = saverWindow.open(kSaverTitle, kWidth, kHeight);
  if (window == nullptr) return false;
  IDirectDraw* normal = nullptr;
  if (DirectDrawCreate(nullptr, &normal, nullptr) == DD_OK) {
    if (normal->SetCooperativeLevel(window, DDSCL_NORMAL) == DD_OK) {
      directDraw = normal;
    } else {
      normal->Release();
    }
  }
  coverEveryMonitor();
  FramePoint centre = frameCentreOn(pointerFrame());
  saverWindow.placePointer(monitors.windowLeft + centre.x, monitors.windowTop + centre.y);
  // The desktop may refresh at 144 Hz or more; the ripples keep their pace.
  win32Clock.start(directDraw);
  desktopRate = desktopRefreshRate();
  return true;
}

// The one frame on every monitor, one after the other within the refresh.
// The bars are painted only when they may have been painted over. A frame
// that GDI cannot draw (a locked desktop) is dropped.
void GdiDisplay::present(const FrameBuffer& frame) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  bool painted = true;
  for (int i = 0; i < monitors.count; ++i) {
    WindowedFrame onMonitor{monitors.frame[i], monitors.monitor[i]};
    if (!barsShown) painted = paintBars(dc, onMonitor) && painted;
    drawFrame(dc, onMonitor, frame);
  }
  barsShown = painted;
  ReleaseDC(window, dc);
}

void GdiDisplay::close() {
  if (directDraw != nullptr) directDraw->Release();
  directDraw = nullptr;
  win32Clock.stop();
  saverWindow.showUnscaled();
  saverWindow.detach();
}
