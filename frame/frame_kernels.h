// The frame's hot loops, one set per instruction set, and the one choice
// among them that every step of the frame asks. Every kernel gives exactly
// the bits of its plain counterpart (propagateRows, shadeRows, blendPixels),
// which stays as the fallback and as the reference the fast ones are tested
// against.
#pragma once

#include <cstdint>

#include "render/pictures.h"
#include "sim/drop.h"
#include "sim/field.h"
#include "sim/grid.h"

using PropagateRowsKernel = void (*)(int32_t* current, const int32_t* previous, int firstRow, int endRow);
using ShadeRowsKernel = void (*)(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light,
                                 int firstRow, int endRow);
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

constexpr int kMostFrameKernelSets = 5;

// The sets this processor can run, the plain one first and the widest last.
struct FrameKernelSets {
  FrameKernels set[kMostFrameKernelSets] = {};
  int count = 0;
  const FrameKernels* begin() const { return set; }
  const FrameKernels* end() const { return set + count; }
  const FrameKernels& widest() const { return set[count - 1]; }
};
FrameKernelSets availableFrameKernels();

// The plain loops: the fallback, and the reference of every other set.
FrameKernels plainFrameKernels();

// The fastest set here, timed on each call: a program chooses once and
// hands the choice to its runs. The environment variable KELVO_KERNELS can
// name another: scalar, sse2, avx2, avx2-nogather or avx512.
FrameKernels chooseFrameKernels();

// The wave step from fields.previous into fields.current, the frame's drops
// and the shading in one pass: each row is shaded right after the step and
// the drops have finished the row below it, while both rows are in the cache.
void propagateAndShade(const FrameKernels& kernels, const FieldPair& fields, const FrameDrops& drops,
                       const BackgroundImage& background, LightPosition light, FrameBuffer& frame);
