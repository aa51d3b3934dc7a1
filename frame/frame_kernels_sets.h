// The kernels of each instruction set, for the kernel files alone: everything
// else reaches them through the chosen set (frame/frame_kernels.h). Call
// one only when availableFrameKernels() lists its set.
#pragma once

#include "frame/frame_kernels.h"

void propagateRowsSse2(int32_t* current, const int32_t* previous, int firstRow, int endRow);
void shadeRowsSse2(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
                   int endRow);
void blendPixelsSse2(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);

void propagateRowsAvx2(int32_t* current, const int32_t* previous, int firstRow, int endRow);
void shadeRowsAvx2(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
                   int endRow);
// The same without gather instructions, which are slow on some processors.
void shadeRowsAvx2NoGather(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light,
                           int firstRow, int endRow);
void blendPixelsAvx2(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);
void propagateAndShadeRowsAvx2(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                               LightPosition light, int firstRow, int endRow);
void propagateAndShadeRowsAvx2NoGather(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                                       LightPosition light, int firstRow, int endRow);

void propagateRowsAvx512(int32_t* current, const int32_t* previous, int firstRow, int endRow);
void shadeRowsAvx512(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
                     int endRow);
void blendPixelsAvx512(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);
void propagateAndShadeRowsAvx512(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                                 LightPosition light, int firstRow, int endRow);
