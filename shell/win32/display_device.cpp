// The Win32 display: the saver window, DirectDraw's exclusive full-screen
// mode, and the primary surface that frames are copied into.
#include <windows.h>
// windows.h first: ddraw.h and mmsystem.h need its types.
#include <ddraw.h>
#include <mmsystem.h>

#include <cstring>

#include "shell/pacing.h"
#include "shell/platform.h"
#include "shell/win32/frame_copy.h"
#include "shell/win32/win32_platform.h"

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

LRESULT CALLBACK saverWindowEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return saverWindowProcedure(window, message, wParam, lParam);
}

Nanoseconds clockNow() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return countToNanoseconds(now.QuadPart, frequency.QuadPart);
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
  // cooperative level below fails without it.
  HWND window = registerAndCreateWindow(device.windowClass, "main", title, nullptr, 0, 0, 0, brush, cursor, icon,
                                        WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, module,
                                        saverWindowEntry, nullptr);

  if (DirectDrawCreate(nullptr, &device.directDraw, nullptr) != DD_OK) return nullptr;
  if (device.directDraw->SetCooperativeLevel(
          window, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX) != DD_OK)
    return nullptr;
  if (device.directDraw->SetDisplayMode(width, height, bitsPerPixel) != DD_OK) return nullptr;

  std::memset(&device.primaryDesc, 0, sizeof device.primaryDesc);
  device.primaryDesc.dwSize = sizeof device.primaryDesc;
  device.primaryDesc.dwFlags = DDSD_CAPS;
  device.primaryDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (device.directDraw->CreateSurface(&device.primaryDesc, &device.primarySurface, nullptr) != DD_OK) return nullptr;
  if (device.primarySurface->Lock(nullptr, &device.primaryDesc, DDLOCK_WAIT, nullptr) != DD_OK) return nullptr;
  device.surfaceMemory = device.primaryDesc.lpSurface;
  device.primarySurface->Unlock(device.surfaceMemory);

  // A surface too small for the frame would be written out of bounds.
  const DDSURFACEDESC& desc = device.primaryDesc;
  if (desc.lPitch < width * (bitsPerPixel / 8) || desc.dwWidth < static_cast<DWORD>(width) ||
      desc.dwHeight < static_cast<DWORD>(height))
    return nullptr;
  device.visibleSurface = device.primarySurface;
  DWORD refreshRate = 0;
  if (device.directDraw->GetMonitorFrequency(&refreshRate) != DD_OK) refreshRate = 0;
  device.pacing = startPacing(static_cast<int>(refreshRate), clockNow());
  device.timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
  return window;
}

int32_t DisplayDevice::waitForVerticalBlank() {
  HRESULT result = display.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  Nanoseconds sleep = sleepAfterVerticalBlank(display.pacing, clockNow());
  if (sleep > 0) Sleep(millisecondsToSleep(sleep));
  waitEnded(display.pacing, clockNow());
  return result;
}

// The surface is locked around each copy: where the visible image is kept
// apart from the surface's memory (Wine, some drivers), only what is written
// between Lock and Unlock reaches the screen. The copy goes to the address
// this lock gives, which is valid now; as a rule it is the one open found.
void DisplayDevice::present(const FrameBuffer& frame) {
  IDirectDrawSurface* surface = display.visibleSurface;
  if (surface == nullptr) return;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  // A lost surface is not restored; its frames are dropped.
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
  if (desc.lPitch >= kWidth * 4) copyFrameAtPitch(desc.lpSurface, desc.lPitch, frame);
  surface->Unlock(desc.lpSurface);
}

void DisplayDevice::close() {
  if (display.primarySurface != nullptr) display.primarySurface->Release();
  if (display.directDraw != nullptr) display.directDraw->Release();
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
