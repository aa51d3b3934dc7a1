// The frame's kernels on AVX2. This file alone is compiled for AVX2 and runs
// only where the processor has it, so it defines nothing but the kernels and
// helpers of internal linkage: an inline function shared with other files
// could be merged into their AVX2 copy.
#include "frame/frame_kernels_sets.h"

#if defined(__AVX2__)

#include <immintrin.h>

#include "render/pictures.h"
#include "render/shade.h"
#include "sim/field.h"

namespace {

// Helpers are forced inline: as calls they would pass vectors through memory.
[[gnu::always_inline]] inline __m256i load(const int32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::always_inline]] inline __m256i load(const Pixel* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::always_inline]] inline void store(int32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
[[gnu::always_inline]] inline void store(Pixel* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// The wave step of the eight cells from column x of the row between above
// and below; out is the same row of the field being written.
[[gnu::always_inline]] inline __m256i stepCells(const int32_t* above, const int32_t* row, const int32_t* below,
                                                const int32_t* out, int x) {
  __m256i sum = _mm256_add_epi32(_mm256_add_epi32(load(above + x - 1), load(above + x)), load(above + x + 1));
  sum = _mm256_add_epi32(sum, _mm256_add_epi32(load(row + x - 1), load(row + x + 1)));
  sum = _mm256_add_epi32(sum,
                         _mm256_add_epi32(_mm256_add_epi32(load(below + x - 1), load(below + x)), load(below + x + 1)));
  __m256i v = _mm256_sub_epi32(_mm256_srai_epi32(sum, kNeighbourSumShift), load(out + x));
  return _mm256_sub_epi32(v, _mm256_srai_epi32(v, kDampingShift));
}

[[gnu::always_inline]] inline __m256i fetchGathered(const Pixel* background, __m256i index) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(background), index, 4);
}

[[gnu::always_inline]] inline __m256i fetchOneByOne(const Pixel* background, __m256i index) {
  alignas(32) int32_t at[8];
  store(at, index);
  return _mm256_setr_epi32(static_cast<int32_t>(background[at[0]]), static_cast<int32_t>(background[at[1]]),
                           static_cast<int32_t>(background[at[2]]), static_cast<int32_t>(background[at[3]]),
                           static_cast<int32_t>(background[at[4]]), static_cast<int32_t>(background[at[5]]),
                           static_cast<int32_t>(background[at[6]]), static_cast<int32_t>(background[at[7]]));
}

// What the shading of a row keeps from block to block. Sixteen pixels make a
// block: two sets of eight lanes of 32 bits for the products, then one set of
// sixteen lanes of 16 bits for the clamps, where packing leaves the columns
// in the order x to x + 3, x + 8 to x + 11, x + 4 to x + 7, x + 12 to x + 15.
struct RowShading {
  __m256i ox;         // x - light x of the block's first eight pixels
  __m256i oy;         // y - light y
  __m256i oySquared;  // oy * oy
  __m256i columns;    // x of the sixteen pixels, in packed order
  __m256i rowY;       // y in sixteen lanes
};

[[gnu::always_inline]] inline RowShading rowShading(LightPosition light, int y, int x) {
  __m256i oy = _mm256_sub_epi32(_mm256_set1_epi32(y), _mm256_set1_epi32(light.y));
  __m256i columns = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i packedColumns = _mm256_setr_epi16(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
  return {_mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(x), columns), _mm256_set1_epi32(light.x)), oy,
          _mm256_mullo_epi32(oy, oy), _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(x)), packedColumns),
          _mm256_set1_epi16(static_cast<int16_t>(y))};
}

[[gnu::always_inline]] inline void nextBlock(RowShading& shading) {
  shading.ox = _mm256_add_epi32(shading.ox, _mm256_set1_epi32(16));
  shading.columns = _mm256_add_epi16(shading.columns, _mm256_set1_epi16(16));
}

// The part of eight pixels' shading that needs 32 bits: slopes and products.
struct Terms {
  __m256i sx;
  __m256i sy;
  __m256i lightTerm;  // (ox * sx + oy * sy) >> kLightShift, not yet clamped
  __m256i distance;   // (ox * ox + oy * oy) >> kLightShift
};

[[gnu::always_inline]] inline Terms termsOf(__m256i h, __m256i right, __m256i below, __m256i ox, __m256i oxSquared,
                                            const RowShading& shading) {
  __m256i sx = _mm256_sub_epi32(h, right);
  __m256i sy = _mm256_sub_epi32(h, below);
  __m256i light = _mm256_add_epi32(_mm256_mullo_epi32(ox, sx), _mm256_mullo_epi32(shading.oy, sy));
  __m256i distance = _mm256_add_epi32(oxSquared, shading.oySquared);
  return {sx, sy, _mm256_srai_epi32(light, kLightShift), _mm256_srai_epi32(distance, kLightShift)};
}

// (x - light x) squared for every column, worked out once for many rows.
struct ColumnSquares {
  alignas(32) int32_t ofColumn[kWidth];
};

[[gnu::always_inline]] inline void fillColumnSquares(ColumnSquares& squares, LightPosition light) {
  __m256i ox = _mm256_sub_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(light.x));
  for (int x = 0; x < kWidth; x += 8) {
    store(squares.ofColumn + x, _mm256_mullo_epi32(ox, ox));
    ox = _mm256_add_epi32(ox, _mm256_set1_epi32(8));
  }
}

[[gnu::always_inline]] inline __m256i clamp16(__m256i value, int16_t low, int16_t high) {
  return _mm256_min_epi16(_mm256_max_epi16(value, _mm256_set1_epi16(low)), _mm256_set1_epi16(high));
}

// Shades the sixteen pixels from column x of a row, given the heights below
// them. Saturating to 16 bits changes no clamped result: every bound lies
// well inside 16 bits, a falloff that saturates is far below -255, and a
// slope that saturates still puts its sample beyond the edge that the clamp
// sets it on.
template <__m256i (*fetch)(const Pixel*, __m256i)>
[[gnu::always_inline]] inline void shadeSixteen(Pixel* out, const int32_t* row, __m256i below, __m256i belowHigh,
                                                const Pixel* background, int x, const ColumnSquares& squares,
                                                const RowShading& shading) {
  Terms low = termsOf(load(row + x), load(row + x + 1), below, shading.ox, load(squares.ofColumn + x), shading);
  Terms high = termsOf(load(row + x + 8), load(row + x + 9), belowHigh,
                       _mm256_add_epi32(shading.ox, _mm256_set1_epi32(8)), load(squares.ofColumn + x + 8), shading);
  __m256i lightTerm = clamp16(_mm256_packs_epi32(low.lightTerm, high.lightTerm), -128, 128);
  __m256i falloff = _mm256_subs_epi16(lightTerm, _mm256_packs_epi32(low.distance, high.distance));
  __m256i stepX = _mm256_srai_epi16(_mm256_packs_epi32(low.sx, high.sx), kRefractionShift);
  __m256i stepY = _mm256_srai_epi16(_mm256_packs_epi32(low.sy, high.sy), kRefractionShift);
  __m256i ix = clamp16(_mm256_add_epi16(shading.columns, stepX), 1, kWidth - 2);
  __m256i iy = clamp16(_mm256_add_epi16(shading.rowY, stepY), 1, kHeight - 2);
  // iy * 512 + ix, unpacked back into the order of each set of eight.
  __m256i toIndex = _mm256_set1_epi32(kWidth << 16 | 1);
  __m256i p = fetch(background, _mm256_madd_epi16(_mm256_unpacklo_epi16(ix, iy), toIndex));
  __m256i pHigh = fetch(background, _mm256_madd_epi16(_mm256_unpackhi_epi16(ix, iy), toIndex));

  // clamp(c + falloff, 0, 255) per channel is a saturating add of the
  // falloff's positive part and a saturating subtraction of its negative
  // part, each clamped to 0..255 and copied into the three colour bytes. The
  // fourth byte has 0 added and 255 taken off, which clears it.
  __m256i raise = _mm256_packus_epi16(falloff, falloff);
  __m256i lower = _mm256_packus_epi16(_mm256_subs_epi16(_mm256_setzero_si256(), falloff), _mm256_set1_epi16(255));
  __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1,  //
                                    0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1);
  __m256i spreadHigh = _mm256_setr_epi8(4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1,  //
                                        4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1);
  __m256i spreadLower = _mm256_setr_epi8(0, 0, 0, 8, 1, 1, 1, 8, 2, 2, 2, 8, 3, 3, 3, 8,  //
                                         0, 0, 0, 8, 1, 1, 1, 8, 2, 2, 2, 8, 3, 3, 3, 8);
  __m256i spreadLowerHigh = _mm256_setr_epi8(4, 4, 4, 8, 5, 5, 5, 8, 6, 6, 6, 8, 7, 7, 7, 8,  //
                                             4, 4, 4, 8, 5, 5, 5, 8, 6, 6, 6, 8, 7, 7, 7, 8);
  p = _mm256_subs_epu8(_mm256_adds_epu8(p, _mm256_shuffle_epi8(raise, spread)),
                       _mm256_shuffle_epi8(lower, spreadLower));
  pHigh = _mm256_subs_epu8(_mm256_adds_epu8(pHigh, _mm256_shuffle_epi8(raise, spreadHigh)),
                           _mm256_shuffle_epi8(lower, spreadLowerHigh));
  store(out + x, p);
  store(out + x + 8, pHigh);
}

// Columns 1 to 510 go in blocks of sixteen from column 1; the last block
// starts at 495 and overlaps the one before it.
constexpr int kLastBlock = kWidth - 1 - 16;

// Refraction scatters the samples of a row over the picture's rows around
// it, most within 32 and nearly all within 64 rows, and the frame's other
// data pushes those rows out of the caches between frames. One cache line of
// the row 48 below is brought into the second-level cache with every block
// of sixteen pixels, so that each row of the picture is on its way in before
// most of its samples are needed (48 measured a little faster than 24 to 96).
[[gnu::always_inline]] inline void prefetchAhead(const Pixel* background, int y, int x) {
  int ahead = y + 48 < kHeight ? y + 48 : kHeight - 1;
  _mm_prefetch(reinterpret_cast<const char*>(background + ahead * kWidth + x), _MM_HINT_T1);
}

template <__m256i (*fetch)(const Pixel*, __m256i)>
void shadeRowsWith(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
                   int endRow) {
  ColumnSquares squares;
  fillColumnSquares(squares, light);
  for (int y = firstRow; y < endRow; ++y) {
    const int32_t* row = heights + y * kWidth;
    const int32_t* below = row + kWidth;
    Pixel* out = frame + y * kWidth;
    RowShading shading = rowShading(light, y, 1);
    for (int x = 1; x < kLastBlock; x += 16) {
      prefetchAhead(background, y, x);
      shadeSixteen<fetch>(out, row, load(below + x), load(below + x + 8), background, x, squares, shading);
      nextBlock(shading);
    }
    shading = rowShading(light, y, kLastBlock);
    shadeSixteen<fetch>(out, row, load(below + kLastBlock), load(below + kLastBlock + 8), background, kLastBlock,
                        squares, shading);
  }
}

// Sums of three neighbours along a row, p[x - 1] + p[x] + p[x + 1], for the
// eight columns from x.
[[gnu::always_inline]] inline __m256i sumAcross(const int32_t* p, int x) {
  return _mm256_add_epi32(_mm256_add_epi32(load(p + x - 1), load(p + x)), load(p + x + 1));
}

// The sums along the rows of the older field, one row of them for each of
// the three rows that a step reads; each row of sums serves three steps.
struct RowSums {
  alignas(32) int32_t ofRow[3][kWidth];
  int32_t* of(int y) { return ofRow[y % 3]; }
};

// The wave step of the eight cells from column x of a row, given the sums
// along the rows above it and of its own row and the row below it, which
// include the cell itself once.
[[gnu::always_inline]] inline __m256i stepFromSums(__m256i above, __m256i across, __m256i below, __m256i cell,
                                                   __m256i old) {
  __m256i sum = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(above, across), below), cell);
  __m256i v = _mm256_sub_epi32(_mm256_srai_epi32(sum, kNeighbourSumShift), old);
  return _mm256_sub_epi32(v, _mm256_srai_epi32(v, kDampingShift));
}

// Steps the eight cells from column x of row y + 1, working out the sums
// along row y + 2 on the way.
[[gnu::always_inline]] inline __m256i stepEight(int32_t* current, const int32_t* previous, RowSums& sums, int y,
                                                int x) {
  const int32_t* lower = previous + (y + 2) * kWidth;
  __m256i sumsBelow = sumAcross(lower, x);
  store(sums.of(y + 2) + x, sumsBelow);
  return stepFromSums(load(sums.of(y) + x), load(sums.of(y + 1) + x), sumsBelow, load(previous + (y + 1) * kWidth + x),
                      load(current + (y + 1) * kWidth + x));
}

// For each row y from firstRow to endRow - 1: the wave step of row y + 1,
// then the shading of row y, which reads it. Block by block, so that the
// step's loads run alongside the shading's arithmetic, and the shading takes
// the new heights below it from registers.
template <__m256i (*fetch)(const Pixel*, __m256i)>
void propagateAndShadeRowsWith(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                               LightPosition light, int firstRow, int endRow) {
  ColumnSquares squares;
  fillColumnSquares(squares, light);
  RowSums sums;
  for (int y = firstRow; y < firstRow + 2; ++y) {
    for (int x = 1; x < kWidth - 1 - 8; x += 8) store(sums.of(y) + x, sumAcross(previous + y * kWidth, x));
    store(sums.of(y) + kWidth - 1 - 8, sumAcross(previous + y * kWidth, kWidth - 1 - 8));
  }
  for (int y = firstRow; y < endRow; ++y) {
    int32_t* stepped = current + (y + 1) * kWidth;
    const int32_t* row = current + y * kWidth;
    Pixel* out = frame + y * kWidth;
    // The last block is stepped first, while the cells it shares with the
    // block before still hold their old heights.
    __m256i lastLow = stepEight(current, previous, sums, y, kLastBlock);
    __m256i lastHigh = stepEight(current, previous, sums, y, kLastBlock + 8);
    RowShading shading = rowShading(light, y, 1);
    for (int x = 1; x < kLastBlock; x += 16) {
      __m256i low = stepEight(current, previous, sums, y, x);
      __m256i high = stepEight(current, previous, sums, y, x + 8);
      store(stepped + x, low);
      store(stepped + x + 8, high);
      prefetchAhead(background, y, x);
      shadeSixteen<fetch>(out, row, low, high, background, x, squares, shading);
      nextBlock(shading);
    }
    store(stepped + kLastBlock, lastLow);
    store(stepped + kLastBlock + 8, lastHigh);
    shading = rowShading(light, y, kLastBlock);
    shadeSixteen<fetch>(out, row, lastLow, lastHigh, background, kLastBlock, squares, shading);
  }
}

}  // namespace

void propagateRowsAvx2(int32_t* current, const int32_t* previous, int firstRow, int endRow) {
  // The loop ends on the block that holds column 503; the last eight columns,
  // 503 to 510, are computed before it, while their old heights are still there.
  constexpr int kLast = kWidth - 1 - 8;
  for (int y = firstRow; y < endRow; ++y) {
    const int32_t* above = previous + (y - 1) * kWidth;
    const int32_t* row = previous + y * kWidth;
    const int32_t* below = previous + (y + 1) * kWidth;
    int32_t* out = current + y * kWidth;
    __m256i last = stepCells(above, row, below, out, kLast);
    for (int x = 1; x < kLast; x += 8) store(out + x, stepCells(above, row, below, out, x));
    store(out + kLast, last);
  }
}

void shadeRowsAvx2(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
                   int endRow) {
  shadeRowsWith<fetchGathered>(frame, heights, background, light, firstRow, endRow);
}

void shadeRowsAvx2NoGather(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light,
                           int firstRow, int endRow) {
  shadeRowsWith<fetchOneByOne>(frame, heights, background, light, firstRow, endRow);
}

void propagateAndShadeRowsAvx2(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                               LightPosition light, int firstRow, int endRow) {
  propagateAndShadeRowsWith<fetchGathered>(frame, current, previous, background, light, firstRow, endRow);
}

void propagateAndShadeRowsAvx2NoGather(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                                       LightPosition light, int firstRow, int endRow) {
  propagateAndShadeRowsWith<fetchOneByOne>(frame, current, previous, background, light, firstRow, endRow);
}

void blendPixelsAvx2(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end) {
  // Exact per channel for weights 0 to 256 only; see blendPixelsSse2.
  if (t < 0 || t > 256) {
    blendPixels(target, from, to, t, first, end);
    return;
  }
  __m256i weight = _mm256_set1_epi16(static_cast<int16_t>(t * 2));
  __m256i zero = _mm256_setzero_si256();
  __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  int i = first;
  for (; i + 8 <= end; i += 8) {
    __m256i a = load(from + i);
    __m256i b = load(to + i);
    __m256i aLow = _mm256_unpacklo_epi8(a, zero);
    __m256i aHigh = _mm256_unpackhi_epi8(a, zero);
    __m256i low =
        _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(b, zero), aLow), 7), weight);
    __m256i high =
        _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(b, zero), aHigh), 7), weight);
    __m256i blended = _mm256_packus_epi16(_mm256_add_epi16(aLow, low), _mm256_add_epi16(aHigh, high));
    store(target + i, _mm256_and_si256(blended, colour));
  }
  blendPixels(target, from, to, t, i, end);
}

#endif
