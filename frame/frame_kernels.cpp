#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "frame/frame_kernels_sets.h"
#include "render/pictures.h"
#include "render/shade.h"

namespace {

template <PropagateRowsKernel propagate, ShadeRowsKernel shade>
void propagateThenShadeRows(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                            LightPosition light, int firstRow, int endRow) {
  for (int y = firstRow; y < endRow; ++y) {
    propagate(current, previous, y + 1, y + 2);
    shade(frame, current, background, light, y, y + 1);
  }
}

// The sets as values, made when asked for: a table of them would be data
// that the program relocates as it starts.
FrameKernels plainSet() {
  return {"scalar", propagateRows, shadeRows, blendPixels, propagateThenShadeRows<propagateRows, shadeRows>};
}

// The fastest of the vector sets at the fused kernel, over a band of rows
// with slopes like a run's: the best of a few tries of each, taken in turns
// so that a disturbance of the machine meets them all.
FrameKernels fastestVectorSet(const FrameKernelSets& sets) {
  constexpr int kFirstRow = 100, kRows = 32, kTries = 15;
  // Grids like the run's, aligned as the run's are. Without the memory for
  // them, the widest set is taken untimed.
  std::unique_ptr<HeightField> previous(new (std::nothrow) HeightField{});
  std::unique_ptr<HeightField> current(new (std::nothrow) HeightField{});
  std::unique_ptr<BackgroundImage> background(new (std::nothrow) BackgroundImage{});
  std::unique_ptr<FrameBuffer> frame(new (std::nothrow) FrameBuffer{});
  if (!previous || !current || !background || !frame) return sets.widest();
  for (int y = kFirstRow - 1; y <= kFirstRow + kRows + 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) previous->cell[y * kWidth + x] = ((x * 7 + y * 13) % 64 - 32) * 40;
  double best[kMostFrameKernelSets];
  std::fill(std::begin(best), std::end(best), 1e9);
  for (int attempt = 0; attempt < kTries; ++attempt) {
    for (int i = 1; i < sets.count; ++i) {
      auto start = std::chrono::steady_clock::now();
      sets.set[i].propagateAndShadeRows(frame->pixel, current->cell, previous->cell, background->pixel, {256, 192},
                                        kFirstRow, kFirstRow + kRows);
      std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
      if (time.count() < best[i]) best[i] = time.count();
    }
  }
  int fastest = sets.count - 1;
  for (int i = 1; i < sets.count; ++i)
    if (best[i] < best[fastest]) fastest = i;
  return sets.set[fastest];
}

}  // namespace

FrameKernelSets availableFrameKernels() {
  FrameKernelSets sets;
  sets.set[sets.count++] = plainSet();
#if defined(__SSE2__)
  sets.set[sets.count++] = {"sse2", propagateRowsSse2, shadeRowsSse2, blendPixelsSse2,
                            propagateThenShadeRows<propagateRowsSse2, shadeRowsSse2>};
#endif
#if defined(KELVO_AVX2_KERNELS)
  // This also asks whether the system saves the AVX registers.
  if (__builtin_cpu_supports("avx2")) {
    sets.set[sets.count++] = {"avx2-nogather", propagateRowsAvx2, shadeRowsAvx2NoGather, blendPixelsAvx2,
                              propagateAndShadeRowsAvx2NoGather};
    sets.set[sets.count++] = {"avx2", propagateRowsAvx2, shadeRowsAvx2, blendPixelsAvx2, propagateAndShadeRowsAvx2};
  }
#endif
#if defined(KELVO_AVX512_KERNELS)
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
    sets.set[sets.count++] = {"avx512", propagateRowsAvx512, shadeRowsAvx512, blendPixelsAvx512,
                              propagateAndShadeRowsAvx512};
#endif
  return sets;
}

FrameKernels plainFrameKernels() { return plainSet(); }

FrameKernels chooseFrameKernels() {
  FrameKernelSets sets = availableFrameKernels();
  // A set named in KELVO_KERNELS, for measuring one against another.
  if (const char* name = std::getenv("KELVO_KERNELS")) {
    for (const FrameKernels& kernels : sets)
      if (std::strcmp(kernels.name, name) == 0) return kernels;
  }
  // Which set is fastest depends on the processor: gathers are fast on some
  // and slow on others, and wider registers may lower the clock. They all
  // give the same frames, so each is timed here.
  if (sets.count > 2) return fastestVectorSet(sets);
  return sets.widest();
}

namespace {

bool dropsReachRow(const FrameDrops& drops, int32_t row) {
  for (int i = 0; i < drops.count; ++i)
    if (dropReachesRow(drops.drop[i], row)) return true;
  return false;
}

void pressDropsOnRow(int32_t* field, const FrameDrops& drops, int32_t row) {
  for (int i = 0; i < drops.count; ++i) pressDropRow(field, drops.drop[i], row);
}

}  // namespace

void propagateAndShade(const FrameKernels& kernels, const FieldPair& fields, const FrameDrops& drops,
                       const BackgroundImage& backgroundImage, LightPosition light, FrameBuffer& frame) {
  int32_t* current = fields.current->cell;
  const int32_t* previous = fields.previous->cell;
  const Pixel* background = backgroundImage.pixel;
  kernels.propagateRows(current, previous, 1, 2);
  pressDropsOnRow(current, drops, 1);
  // Row y is shaded once the row below it is done. A row that drops reach is
  // stepped and pressed on its own; the rows between such rows go in one band.
  int32_t y = 1;
  while (y < kHeight - 2) {
    if (dropsReachRow(drops, y + 1)) {
      kernels.propagateRows(current, previous, y + 1, y + 2);
      pressDropsOnRow(current, drops, y + 1);
      kernels.shadeRows(frame.pixel, current, background, light, y, y + 1);
      ++y;
      continue;
    }
    int32_t end = y + 1;
    while (end < kHeight - 2 && !dropsReachRow(drops, end + 1)) ++end;
    kernels.propagateAndShadeRows(frame.pixel, current, previous, background, light, y, end);
    y = end;
  }
  // The last row reads the border row below it, which never changes.
  kernels.shadeRows(frame.pixel, current, background, light, kHeight - 2, kHeight - 1);
}
