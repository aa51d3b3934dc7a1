// The copy of a frame onto the screen's surface memory, apart from
// DirectDraw's objects so that its tests need no display.
#pragma once

#include <windows.h>
// windows.h first: ddraw.h needs its types.
#include <ddraw.h>

#include <cstddef>

#include "sim/grid.h"

// Whether a surface of this format shows the frame's pixels as they are:
// 32-bit RGB with red, green and blue where a Pixel keeps them. The mode
// asked for fixes only the depth; the driver chooses where the channels go.
bool holdsFramePixels(const DDPIXELFORMAT& format);

// Copies blockCount 8-byte blocks from source to destination, in ascending
// address order and without conversion.
void copyFrame(void* destination, const void* source, size_t blockCount);

// The frame onto a surface whose rows lie pitch bytes apart (at least
// 2,048): in one run where they follow each other, else row by row.
void copyFrameAtPitch(void* surface, long pitch, const FrameBuffer& frame);
