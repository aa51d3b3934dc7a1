// The frame's hot loops, one set per instruction set, and the one choice
// among them that every step of the frame asks. Every kernel gives exactly
// the bits of its plain counterpart (propagateRows, shadeRows, blendPixels),
// which stays as the fallback and as the reference the fast ones are tested
// against.
#pragma once

#include <cstdint>
#include <span>

#include "sim/drop.h"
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
// KELVO_KERNELS can name another: scalar, sse2, avx2, avx2-nogather or avx512.
const FrameKernels& preferredFrameKernels();

// The set that the frame's steps run (the plain one until told otherwise).
void useFrameKernels(const FrameKernels& kernels);
const FrameKernels& activeFrameKernels();

// The wave step, the frame's drops and the shading in one pass with the
// active kernels: each row is shaded right after the step and the drops have
// finished the row below it, while both rows are in the cache.
void propagateAndShade(FrameBuffer& frame, const FrameDrops& drops);
