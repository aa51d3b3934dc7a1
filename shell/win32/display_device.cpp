// The Win32 display: the saver window, DirectDraw's exclusive full-screen
// mode, and the primary surface that frames are copied into. Where the
// display refuses 512 x 384 (since Windows 8 DirectDraw switches only to the
// modes the driver lists, and many lists end at 640 x 480), the mode is left
// alone: the window covers every monitor and GDI scales each frame onto the
// primary one (shell/win32/windowed_frame.h).
#include <windows.h>
// windows.h first: ddraw.h and mmsystem.h need its types.
#include <ddraw.h>
#include <mmsystem.h>

#include <cstring>

#include "shell/pacing.h"
#include "shell/platform.h"
#include "shell/win32/frame_copy.h"
#include "shell/win32/win32_platform.h"
#include "shell/win32/windowed_frame.h"

#if !defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC) == 108);
#endif

namespace {

// The display's state from open to close; zero before open.
struct DirectDrawDisplay {
  void* surfaceMemory;  // where the first lock found the surface's pixels
  WNDCLASSA windowClass;
  IDirectDraw* directDraw;
  DDSURFACEDESC primaryDesc;
  IDirectDrawSurface* primarySurface;
  // The primary surface once open has succeeded; frames are copied to it.
  IDirectDrawSurface* visibleSurface;
  // Without the mode switch: the window that frames are drawn into, where
  // the frame stands in it, and whether the bars around the frame are
  // painted (after open and after each WM_PAINT they are not). directDraw is
  // then an object at the normal cooperative level, for the vertical blank
  // alone, or null.
  HWND window;
  bool windowed;
  WindowedFrame layout;
  bool barsShown;
  // Some drivers (Wine's among them) return from the vertical-blank wait at
  // once; the loop then sleeps out the rest of a refresh (shell/pacing.h).
  FramePacing pacing;
  // Sleep's granularity is raised to a millisecond for the run; without it
  // a sleep lasts whole ticks of about 15.6 ms.
  bool timerPeriodSet;
};

DirectDrawDisplay display;

// The window procedure that open was given; Win32 calls it through
// saverWindowEntry.
WindowProc saverWindowProcedure;

int desktopRefreshRate() {
  HDC screen = GetDC(nullptr);
  int rate = screen != nullptr ? GetDeviceCaps(screen, VREFRESH) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return rate;
}

// The window over the whole virtual screen, on top of everything, and the
// frame on the primary monitor, whose top left corner is the screen's origin.
void coverEveryMonitor(DirectDrawDisplay& device) {
  int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  Letterbox box = fitFrame(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  box.x -= left;
  box.y -= top;
  device.layout = {box, width, height};
  device.barsShown = false;
  SetWindowPos(device.window, HWND_TOPMOST, left, top, width, height, SWP_SHOWWINDOW);
}

// What the window procedure needs of the windowed display before the shell
// sees a message: new monitors after a change of the desktop's mode, the bars
// again after a repaint, and mouse positions in frame coordinates.
LPARAM followWindowedMessage(UINT message, LPARAM lParam) {
  DirectDrawDisplay& device = display;
  if (message == WM_DISPLAYCHANGE) {
    coverEveryMonitor(device);
    changeRefreshRate(device.pacing, desktopRefreshRate());
  }
  if (message == WM_PAINT) device.barsShown = false;
  return carriesClientPosition(message) ? clientToFramePosition(lParam, device.layout.box) : lParam;
}

LRESULT CALLBACK saverWindowEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (display.windowed) lParam = followWindowedMessage(message, lParam);
  return saverWindowProcedure(window, message, wParam, lParam);
}

Nanoseconds clockNow() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return countToNanoseconds(now.QuadPart, frequency.QuadPart);
}

// Gives back the surface, then the DirectDraw object, each only if present.
void releaseDirectDraw(DirectDrawDisplay& device) {
  if (device.primarySurface != nullptr) device.primarySurface->Release();
  if (device.directDraw != nullptr) device.directDraw->Release();
  device.primarySurface = nullptr;
  device.visibleSurface = nullptr;
  device.directDraw = nullptr;
  device.surfaceMemory = nullptr;
}

// DirectDraw's exclusive mode at width x height x bitsPerPixel, and its
// primary surface. False when any step fails; what the steps before it
// obtained stays in device.
bool openExclusive(DirectDrawDisplay& device, HWND window, int width, int height, int bitsPerPixel) {
  if (DirectDrawCreate(nullptr, &device.directDraw, nullptr) != DD_OK) return false;
  if (device.directDraw->SetCooperativeLevel(
          window, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX) != DD_OK)
    return false;
  if (device.directDraw->SetDisplayMode(width, height, bitsPerPixel) != DD_OK) return false;

  std::memset(&device.primaryDesc, 0, sizeof device.primaryDesc);
  device.primaryDesc.dwSize = sizeof device.primaryDesc;
  device.primaryDesc.dwFlags = DDSD_CAPS;
  device.primaryDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (device.directDraw->CreateSurface(&device.primaryDesc, &device.primarySurface, nullptr) != DD_OK) return false;
  if (device.primarySurface->Lock(nullptr, &device.primaryDesc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  device.surfaceMemory = device.primaryDesc.lpSurface;
  device.primarySurface->Unlock(device.surfaceMemory);

  // A surface too small for the frame would be written out of bounds.
  const DDSURFACEDESC& desc = device.primaryDesc;
  if (desc.lPitch < width * (bitsPerPixel / 8) || desc.dwWidth < static_cast<DWORD>(width) ||
      desc.dwHeight < static_cast<DWORD>(height))
    return false;
  device.visibleSurface = device.primarySurface;
  return true;
}

// The display as it is: the window over every monitor, the cursor on the
// frame's centre, and, where one can be had, a DirectDraw object at the
// normal cooperative level whose vertical blank the loop waits for.
void openWindowed(DirectDrawDisplay& device, HWND window) {
  IDirectDraw* normal = nullptr;
  if (DirectDrawCreate(nullptr, &normal, nullptr) == DD_OK) {
    if (normal->SetCooperativeLevel(window, DDSCL_NORMAL) == DD_OK) {
      device.directDraw = normal;
    } else {
      normal->Release();
    }
  }
  device.window = window;
  device.windowed = true;
  coverEveryMonitor(device);
  Letterbox onScreen = fitFrame(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  SetCursorPos(frameToScreen(kWidth / 2, onScreen.x, onScreen.width, kWidth),
               frameToScreen(kHeight / 2, onScreen.y, onScreen.height, kHeight));
}

}  // namespace

WindowHandle DisplayDevice::open(InstanceHandle instance, WindowProc windowProc, const char* title, int width,
                                 int height, int bitsPerPixel) {
  DirectDrawDisplay& device = display;
  HINSTANCE module = static_cast<HINSTANCE>(instance);
  saverWindowProcedure = windowProc;
  HICON icon =
      static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(kIconResource), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // A missing window is not checked here: exclusive mode needs one, so the
  // cooperative level fails without it.
  HWND window = registerAndCreateWindow(device.windowClass, "main", title, nullptr, 0, 0, 0, brush, cursor, icon,
                                        WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, module,
                                        saverWindowEntry, nullptr);

  int refreshRate = 0;
  if (openExclusive(device, window, width, height, bitsPerPixel)) {
    DWORD monitorFrequency = 0;
    if (device.directDraw->GetMonitorFrequency(&monitorFrequency) == DD_OK)
      refreshRate = static_cast<int>(monitorFrequency);
  } else {
    // A screen saver that shows nothing is worse than one shown without the
    // mode switch; the exclusive mode's objects are given back first.
    releaseDirectDraw(device);
    if (window == nullptr) return nullptr;
    openWindowed(device, window);
    refreshRate = desktopRefreshRate();
  }
  device.pacing = startPacing(refreshRate, clockNow());
  device.timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
  return window;
}

int32_t DisplayDevice::waitForVerticalBlank() {
  // Without a DirectDraw object (windowed, where none could be had) the
  // sleep below alone paces the loop.
  HRESULT result = DDERR_UNSUPPORTED;
  if (display.directDraw != nullptr) result = display.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  Nanoseconds sleep = sleepAfterVerticalBlank(display.pacing, clockNow());
  if (sleep > 0) Sleep(millisecondsToSleep(sleep));
  waitEnded(display.pacing, clockNow());
  return result;
}

// The surface is locked around each copy: where the visible image is kept
// apart from the surface's memory (Wine, some drivers), only what is written
// between Lock and Unlock reaches the screen. The copy goes to the address
// this lock gives, which is valid now; as a rule it is the one open found.
//
// Windowed, the bars are painted only when they may have been painted over.
// A frame that GDI cannot draw (a locked desktop) is dropped.
void DisplayDevice::present(const FrameBuffer& frame) {
  if (display.windowed) {
    HDC dc = GetDC(display.window);
    if (dc == nullptr) return;
    if (!display.barsShown) display.barsShown = paintBars(dc, display.layout);
    drawFrame(dc, display.layout, frame);
    ReleaseDC(display.window, dc);
    return;
  }
  IDirectDrawSurface* surface = display.visibleSurface;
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

void DisplayDevice::close() {
  releaseDirectDraw(display);
  if (display.timerPeriodSet) timeEndPeriod(1);
  display.timerPeriodSet = false;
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
