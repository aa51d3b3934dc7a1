// The frame shown without a mode switch, for displays that refuse
// 512 x 384: GDI scales it into the saver window with its 4:3 shape kept and
// black bars around it, and mouse positions in the window are mapped back to
// frame coordinates, so that the input rules mean what they mean on the
// switched display. Apart from DirectDraw, so that it can be tested on a
// window of its own.
#pragma once

#include <windows.h>

#include "run/letterbox.h"
#include "sim/grid.h"

// Where the frame stands in a window: its box, and the area around it that
// its bars fill (the whole client area, or one monitor of a window over
// several), both in the window's client coordinates.
struct WindowedFrame {
  Letterbox box;
  Letterbox area;
};

// Paints the area outside the frame's box black. False when the painting
// failed.
bool paintBars(HDC dc, const WindowedFrame& layout);

// A DIB of width x height 32-bit pixels 0x00RRGGBB, rows from the top.
BITMAPINFO topDownBitmapInfo(int width, int height);

// Draws the frame scaled into its box (nearest pixel, no blending). False
// when nothing was drawn (a locked desktop, for one): the frame is dropped.
bool drawFrame(HDC dc, const WindowedFrame& layout, const FrameBuffer& frame);

// True for the mouse messages whose lParam holds a position in the window's
// client coordinates.
bool carriesClientPosition(UINT message);

// Such an lParam with the position turned into the frame coordinates shown
// there, each as a 16-bit value as Win32 packs them: positions off the frame
// come out below 0 (read unsigned, very large) or beyond 511 and 383.
LPARAM clientToFramePosition(LPARAM lParam, const Letterbox& box);
