// kelvo-present-check: draws a known frame the way the saver does where the
// display mode cannot be switched (ports/win32/windowed_frame.h), into a
// window whose client area is 1200 x 768, so that the frame is scaled by
// exactly 2 with bars of 88 pixels at the sides. The window is a child of a
// white 1280 x 768 window; reading the parent back shows what was drawn
// where. Checks that every frame pixel became a 2 x 2 block of its colour,
// that the bars are black, and that nothing outside the child changed.
// Prints one line per problem (at most a few of each kind) and "ok", and
// exits with 0 only when there was none.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ports/win32/windowed_frame.h"

namespace {

constexpr int kParentWidth = 1280, kParentHeight = 768;
constexpr int kChildX = 40, kChildWidth = 1200, kChildHeight = kParentHeight;
constexpr Pixel kWhite = 0xFFFFFF;

// Every pixel of the frame differs from its neighbours, and none is black
// or white.
Pixel knownPixel(int x, int y) {
  return static_cast<Pixel>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40 | (x >> 8) << 1 | (y >> 8));
}

int problems = 0;

void problem(const char* what, int x, int y, Pixel found, Pixel expected) {
  if (++problems <= 20)
    std::printf("%s at (%d, %d): %06lx, expected %06lx\n", what, x, y, static_cast<unsigned long>(found & 0xFFFFFF),
                static_cast<unsigned long>(expected));
}

HWND makeWindow(const char* className, HBRUSH background, DWORD style, HWND parent, int x, int width) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, className, "kelvo present check", style, x, 0, width, kParentHeight, parent, nullptr,
                         windowClass.hInstance, nullptr);
}

void pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

}  // namespace

int main() {
  static FrameBuffer frame;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) frame.pixel[y * kWidth + x] = knownPixel(x, y);

  HWND parent = makeWindow("backdrop", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), WS_POPUP | WS_VISIBLE, nullptr,
                           0, kParentWidth);
  HWND child = makeWindow("frame", nullptr, WS_CHILD | WS_VISIBLE, parent, kChildX, kChildWidth);
  if (parent == nullptr || child == nullptr) {
    std::printf("no window\n");
    return 1;
  }
  // The backdrop's own painting first, so that it cannot cover the frame.
  for (int i = 0; i < 10; ++i) {
    pumpMessages();
    Sleep(50);
  }

  RECT client;
  GetClientRect(child, &client);
  WindowedFrame layout{fitFrame(client.right, client.bottom), {0, 0, client.right, client.bottom}};
  if (layout.box.width != 2 * kWidth || layout.box.height != 2 * kHeight) {
    std::printf("client area %ldx%ld does not scale the frame by 2\n", client.right, client.bottom);
    return 1;
  }
  HDC dc = GetDC(child);
  bool painted = paintBars(dc, layout);
  bool drawn = drawFrame(dc, layout, frame);
  ReleaseDC(child, dc);
  GdiFlush();
  if (!painted || !drawn) std::printf("paintBars gave %d, drawFrame %d\n", painted, drawn);

  // The parent's client area, read back into a top-down 32-bit DIB section.
  BITMAPINFO info = topDownBitmapInfo(kParentWidth, kParentHeight);
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory == nullptr || section == nullptr || bits == nullptr) {
    std::printf("no DIB section\n");
    return 1;
  }
  HGDIOBJ previous = SelectObject(memory, section);
  HDC source = GetDC(parent);
  BOOL copied = BitBlt(memory, 0, 0, kParentWidth, kParentHeight, source, 0, 0, SRCCOPY);
  ReleaseDC(parent, source);
  GdiFlush();
  if (!copied) {
    std::printf("BitBlt failed\n");
    return 1;
  }
  const auto* screen = static_cast<const Pixel*>(bits);
  auto at = [&](int x, int y) { return screen[y * kParentWidth + x] & 0xFFFFFF; };

  const ScreenRect& box = layout.box;
  for (int y = 0; y < kParentHeight; ++y) {
    for (int x = 0; x < kParentWidth; ++x) {
      int cx = x - kChildX;
      if (cx < 0 || cx >= kChildWidth) {
        if (at(x, y) != kWhite) problem("outside the window", x, y, at(x, y), kWhite);
      } else if (!box.contains(cx, y)) {
        if (at(x, y) != 0) problem("bar", x, y, at(x, y), 0);
      } else {
        Pixel expected = knownPixel((cx - box.x) / 2, (y - box.y) / 2);
        if (at(x, y) != expected) problem("frame", x, y, at(x, y), expected);
      }
    }
  }
  SelectObject(memory, previous);
  DeleteObject(section);
  DeleteDC(memory);
  DestroyWindow(parent);
  if (problems > 0) {
    std::printf("%d pixels wrong\n", problems);
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
