#include "ports/win32/display_device.h"

#include <mmsystem.h>

#include <cstdint>
#include <cstring>

#include "ports/win32/frame_copy.h"
#include "ports/win32/win32_platform.h"

#if !defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC) == 108);
#endif

namespace {

// Win32 calls a window procedure with nothing of ours: the saver window's
// entry finds the window's object here.
Win32SaverWindow* saverWindowTarget;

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
  static constexpr int kListed = 64;
  MonitorArea area[kListed];
  int count;
};

BOOL CALLBACK listMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM listParam) {
  auto& list = *reinterpret_cast<DesktopMonitors*>(listParam);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (list.count < DesktopMonitors::kListed && GetMonitorInfoA(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    list.area[list.count++] = {r.left, r.top, r.right - r.left, r.bottom - r.top,
                               (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
  }
  return TRUE;
}

// Every monitor, or where none is listed the primary screen alone.
DesktopMonitors desktopMonitors() {
  DesktopMonitors list{};
  EnumDisplayMonitors(nullptr, nullptr, listMonitor, reinterpret_cast<LPARAM>(&list));
  if (list.count == 0) list = {{{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), true}}, 1};
  return list;
}

Nanoseconds clockNow() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return countToNanoseconds(now.QuadPart, frequency.QuadPart);
}

}  // namespace

Win32SaverWindow::~Win32SaverWindow() {
  if (saverWindowTarget == this) saverWindowTarget = nullptr;
}

LRESULT CALLBACK Win32SaverWindow::entry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32SaverWindow* target = saverWindowTarget;
  if (target == nullptr || target->handler == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_MOUSEMOVE && !target->mouseMoveCounts(window, lParam))
    return DefWindowProcA(window, message, wParam, lParam);
  if (target->windowed != nullptr) lParam = target->windowed->followMessage(message, lParam);
  return target->handler->handleMessage(window, message, wParam, lParam);
}

HWND Win32SaverWindow::open(MessageHandler& messageHandler, const char* title, int width, int height) {
  handler = &messageHandler;
  saverWindowTarget = this;
  if (made) return window;
  made = true;
  HICON icon =
      static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kIconResource), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window =
      registerAndCreateWindow(windowClass, "main", title, nullptr, 0, 0, 0, brush, cursor, icon, WS_POPUP | WS_VISIBLE,
                              0, 0, width, height, nullptr, nullptr, instance, entry, nullptr);
  return window;
}

void Win32SaverWindow::placePointer(int x, int y) {
  // Where the pointer is now; where that cannot be read, as if there already.
  POINT from{x, y};
  GetCursorPos(&from);
  pointerPlaced(pointerStart, from.x, from.y, x, y);
  SetCursorPos(x, y);
}

bool Win32SaverWindow::mouseMoveCounts(HWND ofWindow, LPARAM lParam) {
  POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  ClientToScreen(ofWindow, &at);
  return moveIsTheUsers(pointerStart, at.x, at.y);
}

void RefreshPacing::start(StepPace pace, int refreshRate) {
  pacing = startPacing(pace, refreshRate, clockNow());
  timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
}

int32_t RefreshPacing::wait(IDirectDraw* directDraw) {
  // Without a DirectDraw object (windowed, where none could be had) the
  // sleep below alone paces the loop.
  HRESULT result = DDERR_UNSUPPORTED;
  if (directDraw != nullptr)
    for (int blanks = verticalBlanksToWait(pacing, clockNow()); blanks > 0; --blanks)
      result = directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  Nanoseconds sleep = sleepAfterVerticalBlank(pacing, clockNow());
  if (sleep > 0) Sleep(millisecondsToSleep(sleep));
  waitEnded(pacing, clockNow());
  return result;
}

void RefreshPacing::stop() {
  if (timerPeriodSet) timeEndPeriod(1);
  timerPeriodSet = false;
}

// DirectDraw's exclusive mode at width x height x bitsPerPixel, and its
// primary surface. False when any step fails; what the steps before it
// obtained stays, and close gives it back.
bool ExclusiveDisplay::openExclusive(HWND window, int width, int height, int bitsPerPixel) {
  if (DirectDrawCreate(nullptr, &directDraw, nullptr) != DD_OK) return false;
  if (directDraw->SetCooperativeLevel(
          window, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX) != DD_OK)
    return false;
  if (directDraw->SetDisplayMode(width, height, bitsPerPixel) != DD_OK) return false;

  std::memset(&primaryDesc, 0, sizeof primaryDesc);
  primaryDesc.dwSize = sizeof primaryDesc;
  primaryDesc.dwFlags = DDSD_CAPS;
  primaryDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (directDraw->CreateSurface(&primaryDesc, &primarySurface, nullptr) != DD_OK) return false;
  // Frames are copied without conversion: a surface of another format would
  // show wrong colours, or garbage where its pitch passes the check below
  // (a 16-bit surface 1,024 pixels wide has a pitch of 2,048).
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  if (primarySurface->GetPixelFormat(&format) != DD_OK || !holdsFramePixels(format)) return false;
  if (primarySurface->Lock(nullptr, &primaryDesc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  surfaceMemory = primaryDesc.lpSurface;
  primarySurface->Unlock(surfaceMemory);

  // A surface too small for the frame would be written out of bounds.
  if (primaryDesc.lPitch < width * (bitsPerPixel / 8) || primaryDesc.dwWidth < static_cast<DWORD>(width) ||
      primaryDesc.dwHeight < static_cast<DWORD>(height))
    return false;
  visibleSurface = primarySurface;
  return true;
}

WindowHandle ExclusiveDisplay::open(MessageHandler& handler, const char* title, int width, int height,
                                    int bitsPerPixel) {
  // A missing window is not checked here: exclusive mode needs one, so the
  // cooperative level fails without it.
  HWND window = saverWindow.open(handler, title, width, height);
  if (!openExclusive(window, width, height, bitsPerPixel)) return nullptr;
  // The mode switch keeps the pointer where it was, inside the smaller
  // screen: on its edge, as a rule, far from the centre box.
  saverWindow.placePointer(width / 2, height / 2);
  DWORD monitorFrequency = 0;
  int refreshRate =
      directDraw->GetMonitorFrequency(&monitorFrequency) == DD_OK ? static_cast<int>(monitorFrequency) : 0;
  // The pictures were made for this mode's refresh: one step each.
  pacing.start(StepPace::everyRefresh, refreshRate);
  return window;
}

// The surface is locked around each copy: where the visible image is kept
// apart from the surface's memory (Wine, some drivers), only what is written
// between Lock and Unlock reaches the screen. The copy goes to the address
// this lock gives, which is valid now; as a rule it is the one open found.
void ExclusiveDisplay::present(const FrameBuffer& frame) {
  IDirectDrawSurface* surface = visibleSurface;
  if (surface == nullptr) return;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  // A lost surface is not restored; its frames are dropped, and so is a
  // frame that the surface would not hold.
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
  if (desc.lpSurface != nullptr && desc.lPitch >= kWidth * 4 && desc.dwWidth >= static_cast<DWORD>(kWidth) &&
      desc.dwHeight >= static_cast<DWORD>(kHeight))
    copyFrameAtPitch(desc.lpSurface, desc.lPitch, frame);
  surface->Unlock(desc.lpSurface);
}

// Gives back the surface, then the DirectDraw object, each only if present.
void ExclusiveDisplay::close() {
  if (primarySurface != nullptr) primarySurface->Release();
  if (directDraw != nullptr) directDraw->Release();
  primarySurface = nullptr;
  visibleSurface = nullptr;
  directDraw = nullptr;
  surfaceMemory = nullptr;
  pacing.stop();
  saverWindow.detach();
}

// The window over every monitor, on top of everything, and the frame's place
// on each.
void GdiDisplay::coverEveryMonitor() {
  DesktopMonitors listed = desktopMonitors();
  monitors = layOutMonitors(listed.area, listed.count);
  barsShown = false;
  SetWindowPos(window, HWND_TOPMOST, monitors.windowLeft, monitors.windowTop, monitors.windowWidth,
               monitors.windowHeight, SWP_SHOWWINDOW);
}

// The frame whose coordinates mouse positions are read in; without a monitor,
// one at 1x from the window's corner.
Letterbox GdiDisplay::pointerFrame() const {
  return monitors.count > 0 ? monitors.frame[monitors.pointerMonitor] : fitFrame(kWidth, kHeight);
}

void GdiDisplay::placePointerOnTheFrame() {
  Letterbox box = pointerFrame();
  saverWindow.placePointer(monitors.windowLeft + frameToScreen(kWidth / 2, box.x, box.width, kWidth),
                           monitors.windowTop + frameToScreen(kHeight / 2, box.y, box.height, kHeight));
}

LPARAM GdiDisplay::followMessage(UINT message, LPARAM lParam) {
  if (message == WM_DISPLAYCHANGE) {
    coverEveryMonitor();
    pacing.changeRate(desktopRefreshRate());
  }
  if (message == WM_PAINT) barsShown = false;
  return carriesClientPosition(message) ? clientToFramePosition(lParam, pointerFrame()) : lParam;
}

WindowHandle GdiDisplay::open(MessageHandler& handler, const char* title, int width, int height, int) {
  window = saverWindow.open(handler, title, width, height);
  if (window == nullptr) return nullptr;
  IDirectDraw* normal = nullptr;
  if (DirectDrawCreate(nullptr, &normal, nullptr) == DD_OK) {
    if (normal->SetCooperativeLevel(window, DDSCL_NORMAL) == DD_OK) {
      directDraw = normal;
    } else {
      normal->Release();
    }
  }
  saverWindow.showWindowed(this);
  coverEveryMonitor();
  placePointerOnTheFrame();
  // The desktop may refresh at 144 Hz or more; the ripples keep their pace.
  pacing.start(StepPace::aboutSixtyASecond, desktopRefreshRate());
  return window;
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
  pacing.stop();
  saverWindow.showWindowed(nullptr);
  saverWindow.detach();
}

WindowHandle FallbackDisplay::open(MessageHandler& handler, const char* title, int width, int height,
                                   int bitsPerPixel) {
  active = &first;
  if (WindowHandle window = first.open(handler, title, width, height, bitsPerPixel)) return window;
  // What the first obtained is given back before the second opens.
  first.close();
  active = &second;
  return second.open(handler, title, width, height, bitsPerPixel);
}

bool holdsFramePixels(const DDPIXELFORMAT& format) {
  // An alpha mask in the fourth byte does not matter: the screen shows the
  // primary surface without blending it.
  return (format.dwFlags & DDPF_RGB) != 0 && format.dwRGBBitCount == 32 && format.dwRBitMask == 0x00FF0000 &&
         format.dwGBitMask == 0x0000FF00 && format.dwBBitMask == 0x000000FF;
}

void copyFrame(void* destination, const void* source, size_t blockCount) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < blockCount; ++i) {
    uint64_t block;
    std::memcpy(&block, from + i * 8, 8);
    std::memcpy(to + i * 8, &block, 8);
  }
}

void copyFrameAtPitch(void* surface, long pitch, const FrameBuffer& frame) {
  constexpr long kRowBytes = kWidth * 4;
  if (pitch == kRowBytes) {
    copyFrame(surface, frame.pixel, kFrameBytes / 8);
    return;
  }
  // Rows that the driver pads apart are copied one at a time.
  auto* row = static_cast<unsigned char*>(surface);
  for (int y = 0; y < kHeight; ++y, row += pitch) copyFrame(row, frame.pixel + y * kWidth, kRowBytes / 8);
}
