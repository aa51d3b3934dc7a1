#include "render/frame_kernels.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/pictures.h"
#include "render/shade.h"
#include "sim/drop.h"
#include "sim/field.h"

namespace {

template <PropagateRowsKernel propagate, ShadeRowsKernel shade>
void propagateThenShadeRows(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                            LightPosition light, int firstRow, int endRow) {
  for (int y = firstRow; y < endRow; ++y) {
    propagate(current, previous, y + 1, y + 2);
    shade(frame, current, background, light, y, y + 1);
  }
}

const FrameKernels kPlain = {"scalar", propagateRows, shadeRows, blendPixels,
                             propagateThenShadeRows<propagateRows, shadeRows>};
#if defined(__SSE2__)
const FrameKernels kSse2 = {"sse2", propagateRowsSse2, shadeRowsSse2, blendPixelsSse2,
                            propagateThenShadeRows<propagateRowsSse2, shadeRowsSse2>};
#endif
#if defined(KELVO_AVX2_KERNELS)
const FrameKernels kAvx2NoGather = {"avx2-nogather", propagateRowsAvx2, shadeRowsAvx2NoGather, blendPixelsAvx2,
                                    propagateAndShadeRowsAvx2NoGather};
const FrameKernels kAvx2 = {"avx2", propagateRowsAvx2, shadeRowsAvx2, blendPixelsAvx2, propagateAndShadeRowsAvx2};
#endif

struct KernelList {
  const FrameKernels* sets[4] = {};
  int count = 0;
};

KernelList listKernels() {
  KernelList list;
  list.sets[list.count++] = &kPlain;
#if defined(__SSE2__)
  list.sets[list.count++] = &kSse2;
#endif
#if defined(KELVO_AVX2_KERNELS)
  // This also asks whether the system saves the AVX registers.
  if (__builtin_cpu_supports("avx2")) {
    list.sets[list.count++] = &kAvx2NoGather;
    list.sets[list.count++] = &kAvx2;
  }
#endif
  return list;
}

const FrameKernels* active = &kPlain;

#if defined(KELVO_AVX2_KERNELS)
// Whether the fused kernel of a is faster than that of b over a band of rows
// with slopes like a run's: the best of a few tries of each, taken in turns
// so that a disturbance of the machine meets both.
bool fasterThan(const FrameKernels& a, const FrameKernels& b) {
  constexpr int kFirstRow = 100, kRows = 32;
  std::vector<int32_t> previous(kCellCount), current(kCellCount);
  std::vector<Pixel> background(kCellCount), frame(kCellCount);
  for (int y = kFirstRow - 1; y <= kFirstRow + kRows + 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) previous[y * kWidth + x] = ((x * 7 + y * 13) % 64 - 32) * 40;
  double best[2] = {1e9, 1e9};
  for (int attempt = 0; attempt < 14; ++attempt) {
    const FrameKernels& kernels = attempt % 2 == 0 ? a : b;
    auto start = std::chrono::steady_clock::now();
    kernels.propagateAndShadeRows(frame.data(), current.data(), previous.data(), background.data(), {256, 192},
                                  kFirstRow, kFirstRow + kRows);
    std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
    if (time.count() < best[attempt % 2]) best[attempt % 2] = time.count();
  }
  return best[0] < best[1];
}
#endif

const FrameKernels* choosePreferred() {
  auto sets = availableFrameKernels();
  // A set named in KELVO_KERNELS, for measuring one against another.
  if (const char* name = std::getenv("KELVO_KERNELS")) {
    for (const FrameKernels* kernels : sets)
      if (std::strcmp(kernels->name, name) == 0) return kernels;
  }
#if defined(KELVO_AVX2_KERNELS)
  // Gathers are fast on some processors and slow on others, so the two AVX2
  // sets are timed once here. Both give the same frames.
  if (sets.back() == &kAvx2) return fasterThan(kAvx2NoGather, kAvx2) ? &kAvx2NoGather : &kAvx2;
#endif
  return sets.back();
}

}  // namespace

std::span<const FrameKernels* const> availableFrameKernels() {
  static const KernelList list = listKernels();
  return {list.sets, static_cast<size_t>(list.count)};
}

const FrameKernels& preferredFrameKernels() {
  static const FrameKernels* preferred = choosePreferred();
  return *preferred;
}

void useFrameKernels(const FrameKernels& kernels) {
  active = &kernels;
  propagateRowsKernel = kernels.propagateRows;
  shadeRowsKernel = kernels.shadeRows;
  blendPixelsKernel = kernels.blendPixels;
}

const FrameKernels& activeFrameKernels() { return *active; }

void propagateAndShade(FrameBuffer& frame) {
  const FrameKernels& kernels = *active;
  int32_t* current = fields.current->cell;
  const int32_t* previous = fields.previous->cell;
  const Pixel* background = backgroundImage->pixel;
  LightPosition light = lightPosition;
  kernels.propagateRows(current, previous, 1, 2);
  pressHeldDrops(current, 1);
  // Row y is shaded once the row below it is done. A row that holds drops is
  // stepped and pressed on its own; the rows between such rows go in one band.
  int32_t y = 1;
  while (y < kHeight - 2) {
    if (holdsDrops(y + 1)) {
      kernels.propagateRows(current, previous, y + 1, y + 2);
      pressHeldDrops(current, y + 1);
      kernels.shadeRows(frame.pixel, current, background, light, y, y + 1);
      ++y;
      continue;
    }
    int32_t end = y + 1;
    while (end < kHeight - 2 && !holdsDrops(end + 1)) ++end;
    kernels.propagateAndShadeRows(frame.pixel, current, previous, background, light, y, end);
    y = end;
  }
  // The last row reads the border row below it, which never changes.
  kernels.shadeRows(frame.pixel, current, background, light, kHeight - 2, kHeight - 1);
}
