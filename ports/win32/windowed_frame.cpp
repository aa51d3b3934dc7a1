#include "ports/win32/windowed_frame.h"

bool paintBars(HDC dc, const WindowedFrame& layout) {
  Bars bars = barsAround(layout.box, layout.area);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  bool painted = true;
  for (int i = 0; i < bars.count; ++i) {
    const ScreenRect& bar = bars.bar[i];
    RECT rect{bar.x, bar.y, bar.x + bar.width, bar.y + bar.height};
    if (FillRect(dc, &rect, black) == 0) painted = false;
  }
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
  const ScreenRect& box = layout.box;
  int lines = StretchDIBits(dc, box.x, box.y, box.width, box.height, 0, 0, kWidth, kHeight, frame.pixel, &info,
                            DIB_RGB_COLORS, SRCCOPY);
  return lines > 0;  // 0 or GDI_ERROR (-1) when it failed
}
