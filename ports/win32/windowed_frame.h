// The frame shown without a mode switch, for displays that refuse
// 512 x 384: GDI scales it into the saver window with its 4:3 shape kept and
// black bars around it. Apart from DirectDraw, so that it can be tested on a
// window of its own.
#pragma once

#include <windows.h>

#include "screen/letterbox.h"
#include "sim/grid.h"

// Where the frame stands in a window: its box, and the area around it that
// its bars fill (the whole client area, or one monitor of a window over
// several), both in the window's client coordinates.
struct WindowedFrame {
  ScreenRect box;
  ScreenRect area;
};

// Paints the area outside the frame's box black. False when the painting
// failed.
bool paintBars(HDC dc, const WindowedFrame& layout);

// A DIB of width x height 32-bit pixels 0x00RRGGBB, rows from the top.
BITMAPINFO topDownBitmapInfo(int width, int height);

// Draws the frame scaled into its box (nearest pixel, no blending). False
// when nothing was drawn (a locked desktop, for one): the frame is dropped.
bool drawFrame(HDC dc, const WindowedFrame& layout, const FrameBuffer& frame);
