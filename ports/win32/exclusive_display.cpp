#include "ports/win32/exclusive_display.h"

#include <cstring>

#include "ports/win32/frame_copy.h"

#if !defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC) == 108);
#endif

// DirectDraw's exclusive mode at 512 x 384 x 32, and its primary surface.
// False when any step fails; what the steps before it obtained stays, and
// close gives it back.
bool ExclusiveDisplay::openExclusive(HWND window) {
  if (DirectDrawCreate(nullptr, &directDraw, nullptr) != DD_OK) return false;
  if (directDraw->SetCooperativeLevel(
          window, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX) != DD_OK)
    return false;
  if (directDraw->SetDisplayMode(kWidth, kHeight, 32) != DD_OK) return false;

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
  primarySurface->Unlock(primaryDesc.lpSurface);

  // A surface too small for the frame would be written out of bounds.
  if (primaryDesc.lPitch < kWidth * 4 || primaryDesc.dwWidth < static_cast<DWORD>(kWidth) ||
      primaryDesc.dwHeight < static_cast<DWORD>(kHeight))
    return false;
  visibleSurface = primarySurface;
  return true;
}

bool ExclusiveDisplay::open() {
  // A missing window is not checked here: exclusive mode needs one, so the
  // cooperative level fails without it.
  HWND window = saverWindow.open(kSaverTitle, kWidth, kHeight);
  if (!openExclusive(window)) return false;
  // The mode switch keeps the pointer where it was, inside the smaller
  // screen: on its edge, as a rule, far from the centre box.
  saverWindow.placePointer(kWidth / 2, kHeight / 2);
  DWORD monitorFrequency = 0;
  monitorRate = directDraw->GetMonitorFrequency(&monitorFrequency) == DD_OK ? static_cast<int>(monitorFrequency) : 0;
  win32Clock.start(directDraw);
  return true;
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
  win32Clock.stop();
  saverWindow.detach();
}
