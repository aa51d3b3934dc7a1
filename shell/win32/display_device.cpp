#include "display_device.h"

#include <cstring>

#include "win32_platform.h"

#if !defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC) == 108);
#endif

namespace {

// The window procedure that DisplayDevice::open was given; Win32 calls it
// through saverWindowEntry.
WindowProc saverWindowProcedure;
// The primary surface once open has succeeded; presentFrame writes to it.
IDirectDrawSurface* visibleSurface;

// Some drivers (Wine's among them) return from the vertical-blank wait at
// once. The loop then sleeps out the rest of a refresh period itself, so that
// it never spins a core.
LONGLONG ticksPerRefresh;
LONGLONG lastWaitEnded;

void paceToRefreshRate() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  LONGLONG elapsed = now.QuadPart - lastWaitEnded;
  if (lastWaitEnded != 0 && elapsed < ticksPerRefresh * 9 / 10) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    Sleep(static_cast<DWORD>((ticksPerRefresh - elapsed) * 1000 / frequency.QuadPart));
    QueryPerformanceCounter(&now);
  }
  lastWaitEnded = now.QuadPart;
}

LRESULT CALLBACK saverWindowEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return saverWindowProcedure(window, message, wParam, lParam);
}

}  // namespace

WindowHandle DisplayDevice::open(InstanceHandle instance, WindowProc windowProc, const char* title, int width,
                                 int height, int bitsPerPixel) {
  HINSTANCE module = static_cast<HINSTANCE>(instance);
  saverWindowProcedure = windowProc;
  HICON icon =
      static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(kIconResource), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // A missing window is not checked here: exclusive mode needs one, so the
  // cooperative level below fails without it.
  HWND window =
      registerAndCreateWindow(windowClass, "main", title, nullptr, 0, 0, 0, brush, cursor, icon, WS_POPUP | WS_VISIBLE,
                              0, 0, width, height, nullptr, nullptr, module, saverWindowEntry, nullptr);

  if (DirectDrawCreate(nullptr, &directDraw, nullptr) != DD_OK) return nullptr;
  if (directDraw->SetCooperativeLevel(
          window, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX) != DD_OK)
    return nullptr;
  if (directDraw->SetDisplayMode(width, height, bitsPerPixel) != DD_OK) return nullptr;

  std::memset(&primaryDesc, 0, sizeof primaryDesc);
  primaryDesc.dwSize = sizeof primaryDesc;
  primaryDesc.dwFlags = DDSD_CAPS;
  primaryDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (directDraw->CreateSurface(&primaryDesc, &primarySurface, nullptr) != DD_OK) return nullptr;
  if (primarySurface->Lock(nullptr, &primaryDesc, DDLOCK_WAIT, nullptr) != DD_OK) return nullptr;
  surfaceMemory = primaryDesc.lpSurface;
  primarySurface->Unlock(surfaceMemory);

  // A surface too small for the frame would be written out of bounds.
  if (primaryDesc.lPitch < width * (bitsPerPixel / 8) || primaryDesc.dwWidth < static_cast<DWORD>(width) ||
      primaryDesc.dwHeight < static_cast<DWORD>(height))
    return nullptr;
  visibleSurface = primarySurface;
  DWORD refreshRate = 0;
  if (directDraw->GetMonitorFrequency(&refreshRate) != DD_OK || refreshRate < 30 || refreshRate > 500) refreshRate = 60;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ticksPerRefresh = frequency.QuadPart / refreshRate;
  return window;
}

void* DisplayDevice::getSurfaceMemory() { return surfaceMemory; }

int32_t DisplayDevice::waitForVerticalBlank() {
  HRESULT result = directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  paceToRefreshRate();
  return result;
}

void DisplayDevice::close() {
  if (primarySurface != nullptr) primarySurface->Release();
  if (directDraw != nullptr) directDraw->Release();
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

// The surface is locked around each copy: where the visible image is kept
// apart from the surface's memory (Wine, some drivers), only what is written
// between Lock and Unlock reaches the screen. The copy goes to the address
// this lock gives, which is valid now; as a rule it is the one open found.
void presentFrame(void*, const FrameBuffer& frame) {
  if (visibleSurface == nullptr) return;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  // A lost surface is not restored; its frames are dropped.
  if (visibleSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
  if (desc.lPitch >= kWidth * 4) presentFrameAtPitch(desc.lpSurface, desc.lPitch, frame);
  visibleSurface->Unlock(desc.lpSurface);
}

void presentFrameAtPitch(void* screenMemory, long pitch, const FrameBuffer& frame) {
  constexpr long kRowBytes = kWidth * 4;
  if (pitch == kRowBytes) {
    copyFrame(screenMemory, frame.pixel, kFrameBytes / 8);
    return;
  }
  // Rows that the driver pads apart are copied one at a time.
  auto* row = static_cast<unsigned char*>(screenMemory);
  for (int y = 0; y < kHeight; ++y, row += pitch) copyFrame(row, frame.pixel + y * kWidth, kRowBytes / 8);
}
