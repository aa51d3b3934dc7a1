// The copy of a frame onto the screen's surface memory, apart from
// DirectDraw so that its tests need no display.
#pragma once

#include <cstddef>

#include "sim/grid.h"

// Copies blockCount 8-byte blocks from source to destination, in ascending
// address order and without conversion.
void copyFrame(void* destination, const void* source, size_t blockCount);

// The frame onto a surface whose rows lie pitch bytes apart (at least
// 2,048): in one run where they follow each other, else row by row.
void copyFrameAtPitch(void* surface, long pitch, const FrameBuffer& frame);
