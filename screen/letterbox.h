// Where the 512 x 384 frame stands on a screen of another size: scaled as
// large as it fits with its 4:3 shape kept, centred, black bars around it;
// and where a position on that screen falls on the frame.
#pragma once

#include <cstdint>

#include "screen/rect.h"

ScreenRect fitFrame(int screenWidth, int screenHeight);

// The parts of area around picture (which lies in it), to be painted black:
// above, below, left and right of it, the empty ones left out.
struct Bars {
  ScreenRect bar[4];
  int count;
};
Bars barsAround(const ScreenRect& picture, const ScreenRect& area);

// The frame coordinate that a screen coordinate falls on, the inverse of the
// scaling; outside the picture it lies outside 0 to frameSize - 1.
int32_t screenToFrame(int screenCoordinate, int offset, int scaledSize, int frameSize);

// The screen coordinate whose pixel shows the frame coordinate given: the
// first of the pixels that map back to it.
int frameToScreen(int frameCoordinate, int offset, int scaledSize, int frameSize);

struct FramePoint {
  int32_t x, y;
};

// The frame coordinates of a position in a window whose picture stands at
// `picture`; outside the picture they lie outside the frame.
FramePoint windowToFrame(const ScreenRect& picture, int windowX, int windowY);

// Where in a window the pointer goes when the saver starts: on the frame's
// centre, so that only a move from there counts.
FramePoint frameCentreOn(const ScreenRect& picture);
