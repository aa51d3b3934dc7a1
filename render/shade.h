// The frame: the background seen through the rippled surface, lit by a point
// light and darkened with the squared distance from it.
#pragma once

#include "sim/grid.h"

int32_t clampToRange(int32_t value, int32_t low, int32_t high);

// Writes columns 1 to 510 of rows 1 to 382; the outer ring stays as it was.
void shadeFrame(FrameBuffer& frame);

// The shading of rows [firstRow, endRow) from explicit inputs; shadeFrame()
// is this over rows 1 to 382 with the run's state. Faster kernels are checked
// against it.
void shadeRows(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
               int endRow);

// What shadeFrame() runs: shadeRows or a faster kernel with the same results
// (render/frame_kernels.h chooses).
extern void (*shadeRowsKernel)(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light,
                               int firstRow, int endRow);
