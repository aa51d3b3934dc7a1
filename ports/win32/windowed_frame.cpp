#include "ports/win32/windowed_frame.h"

#include <algorithm>
#include <cstdint>

bool paintBars(HDC dc, const WindowedFrame& layout) {
  const Letterbox &box = layout.box, &area = layout.area;
  int right = box.x + box.width, bottom = box.y + box.height;
  int areaRight = area.x + area.width, areaBottom = area.y + area.height;
  const RECT bars[] = {
      {area.x, area.y, areaRight, box.y},       // above
      {area.x, bottom, areaRight, areaBottom},  // below
      {area.x, box.y, box.x, bottom},           // left
      {right, box.y, areaRight, bottom},        // right
  };
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  bool painted = true;
  for (const RECT& bar : bars)
    if (bar.left < bar.right && bar.top < bar.bottom && FillRect(dc, &bar, black) == 0) painted = false;
  return painted;
}

BITMAPINFO topDownBitmapInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

bool drawFrame(HDC dc, const WindowedFrame& layout, const FrameBuffer& frame) {
  // The frame buffer as it is: BI_RGB's 32-bit pixels are 0x00RRGGBB.
  BITMAPINFO info = topDownBitmapInfo(kWidth, kHeight);
  SetStretchBltMode(dc, COLORONCOLOR);
  const Letterbox& box = layout.box;
  int lines = StretchDIBits(dc, box.x, box.y, box.width, box.height, 0, 0, kWidth, kHeight, frame.pixel, &info,
                            DIB_RGB_COLORS, SRCCOPY);
  return lines > 0;  // 0 or GDI_ERROR (-1) when it failed
}

bool carriesClientPosition(UINT message) {
  // Not the wheels' messages, which lie among these and carry screen
  // coordinates.
  return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) ||
         (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK);
}

LPARAM clientToFramePosition(LPARAM lParam, const Letterbox& box) {
  // Client coordinates are signed 16-bit: negative left of or above the
  // window while the mouse is captured.
  int x = static_cast<int16_t>(LOWORD(lParam));
  int y = static_cast<int16_t>(HIWORD(lParam));
  auto packed = [](int32_t coordinate) {
    return static_cast<WORD>(static_cast<int16_t>(std::clamp<int32_t>(coordinate, INT16_MIN, INT16_MAX)));
  };
  return MAKELPARAM(packed(screenToFrame(x, box.x, box.width, kWidth)),
                    packed(screenToFrame(y, box.y, box.height, kHeight)));
}
