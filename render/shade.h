// The frame: the background seen through the rippled surface, lit by a point
// light and darkened with the squared distance from it.
#pragma once

#include "sim/grid.h"

int32_t clampToRange(int32_t value, int32_t low, int32_t high);

// The shading's shifts, used alike by the plain loop and every kernel: the
// slopes over 32 are how far the background is looked at off the pixel;
// the light's dot product and the squared distance over 512 brighten and
// darken it.
constexpr int kRefractionShift = 5;
constexpr int kLightShift = 9;

// The shading of rows [firstRow, endRow), rows 1 to 382 for a whole frame;
// it writes columns 1 to 510, so the outer ring stays as it was. The plain
// loop, which the faster kernels of frame/frame_kernels.h are tested against.
void shadeRows(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
               int endRow);
