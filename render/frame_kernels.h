// Faster equals of the frame's hot loops, one set per instruction set, and the
// choice among them. Every kernel gives exactly the bits of its plain
// counterpart (propagateRows, shadeRows, blendPixels), which stays as the
// fallback and as the reference the fast ones are tested against.
#pragma once

#include <cstdint>
#include <span>

#include "sim/grid.h"

using PropagateRowsKernel = void (*)(int32_t* current, const int32_t* previous, int firstRow, int endRow);
using ShadeRowsKernel = void (*)(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light,
                                 int firstRow, int endRow);
using BlendPixelsKernel = void (*)(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);
// For each row y from firstRow to endRow - 1: propagateRows over row y + 1,
// then shadeRows over row y, which reads it.
using PropagateAndShadeRowsKernel = void (*)(Pixel* frame, int32_t* current, const int32_t* previous,
                                             const Pixel* background, LightPosition light, int firstRow, int endRow);

struct FrameKernels {
  const char* name;
  PropagateRowsKernel propagateRows;
  ShadeRowsKernel shadeRows;
  BlendPixelsKernel blendPixels;
  PropagateAndShadeRowsKernel propagateAndShadeRows;
};

// The sets this processor can run, the plain one first and the widest last.
std::span<const FrameKernels* const> availableFrameKernels();
// The fastest set here, chosen on first use; the environment variable
// KELVO_KERNELS can name another (scalar, sse2, avx2, avx2-nogather).
const FrameKernels& preferredFrameKernels();

// Makes propagate(), shadeFrame() and blendPictures() run the given set.
void useFrameKernels(const FrameKernels& kernels);
const FrameKernels& activeFrameKernels();

// propagate(), the held drops (sim/drop.h) and shadeFrame() in one pass with
// the active kernels: each row is shaded right after the wave step and the
// drops have finished the row below it, while both rows are in the cache.
void propagateAndShade(FrameBuffer& frame);

// The kernels of each set; call one only when availableFrameKernels() lists it.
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
