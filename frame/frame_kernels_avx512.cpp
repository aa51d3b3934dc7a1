// The frame's kernels on AVX-512 (F and BW): sixteen cells or pixels to a
// register, all in 32-bit lanes. Like the AVX2 file, this one alone is
// compiled for its instruction set and runs only where the processor has it,
// so it defines nothing but the kernels and helpers of internal linkage.
#include "frame/frame_kernels_sets.h"

#if defined(__AVX512F__) && defined(__AVX512BW__)

#include <immintrin.h>

// GCC 12 warns wrongly about the placeholder that its own AVX-512 intrinsics
// start from ("__Y is used uninitialized", GCC bug 105593).
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "render/pictures.h"
#include "render/shade.h"
#include "sim/field.h"

namespace {

// Helpers are forced inline: as calls they would pass vectors through memory.
[[gnu::always_inline]] inline __m512i load(const int32_t* p) { return _mm512_loadu_si512(p); }
[[gnu::always_inline]] inline __m512i load(const Pixel* p) { return _mm512_loadu_si512(p); }
[[gnu::always_inline]] inline void store(int32_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
[[gnu::always_inline]] inline void store(Pixel* p, __m512i v) { _mm512_storeu_si512(p, v); }

[[gnu::always_inline]] inline __m512i clamp(__m512i value, int32_t low, int32_t high) {
  return _mm512_min_epi32(_mm512_max_epi32(value, _mm512_set1_epi32(low)), _mm512_set1_epi32(high));
}

// Blocks of sixteen columns start at multiples of sixteen, so that where a
// grid is aligned to 64 bytes (the run's are) most loads and every store are
// aligned. The lanes of the border columns 0 and 511 are masked out of every
// store.
constexpr int kLastBlock = kWidth - 16;
constexpr __mmask16 kInnerLanes = 0xFFFF;

[[gnu::always_inline]] inline __mmask16 lanesOfBlock(int x) {
  if (x == 0) return 0xFFFE;
  if (x == kLastBlock) return 0x7FFF;
  return kInnerLanes;
}

// Sums of three neighbours along a row, p[x - 1] + p[x] + p[x + 1], for the
// sixteen columns from x. At either end of the row the neighbour outside it
// is shifted in as 0, where a load could reach outside the grid.
[[gnu::always_inline]] inline __m512i sumAcross(const int32_t* p, int x) {
  __m512i middle = load(p + x);
  __m512i left = x == 0 ? _mm512_alignr_epi32(middle, _mm512_setzero_si512(), 15) : load(p + x - 1);
  __m512i right = x == kLastBlock ? _mm512_alignr_epi32(_mm512_setzero_si512(), middle, 1) : load(p + x + 1);
  return _mm512_add_epi32(_mm512_add_epi32(left, middle), right);
}

// The wave step of sixteen cells, given the sums along the rows above them,
// through them and below them, which count each cell itself once.
[[gnu::always_inline]] inline __m512i stepFromSums(__m512i above, __m512i across, __m512i below, __m512i cell,
                                                   __m512i old) {
  __m512i sum = _mm512_sub_epi32(_mm512_add_epi32(_mm512_add_epi32(above, across), below), cell);
  __m512i v = _mm512_sub_epi32(_mm512_srai_epi32(sum, kNeighbourSumShift), old);
  return _mm512_sub_epi32(v, _mm512_srai_epi32(v, kDampingShift));
}

// What the shading needs of each column: x itself, and x - light x and its
// square, worked out once for many rows. Read from here, they take no
// registers, which the 32-bit build has only eight of.
struct ColumnTerms {
  alignas(64) int32_t x[kWidth];
  alignas(64) int32_t ox[kWidth];
  alignas(64) int32_t oxSquared[kWidth];
};

[[gnu::always_inline]] inline void fillColumnTerms(ColumnTerms& columns, LightPosition light) {
  __m512i x = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int at = 0; at < kWidth; at += 16) {
    __m512i ox = _mm512_sub_epi32(x, _mm512_set1_epi32(light.x));
    store(columns.x + at, x);
    store(columns.ox + at, ox);
    store(columns.oxSquared + at, _mm512_mullo_epi32(ox, ox));
    x = _mm512_add_epi32(x, _mm512_set1_epi32(16));
  }
}

// What the shading of a row needs of the row.
struct RowTerms {
  __m512i y;
  __m512i oy;         // y - light y
  __m512i oySquared;  // oy * oy
};

[[gnu::always_inline]] inline RowTerms rowTerms(LightPosition light, int y) {
  __m512i oy = _mm512_set1_epi32(y - light.y);
  return {_mm512_set1_epi32(y), oy, _mm512_mullo_epi32(oy, oy)};
}

// Shades the pixels of the block from column x of a row that the mask
// names, given the heights below them. In the last block, the lane of column
// 511 reads the first cell of the next row as its right neighbour; the mask
// leaves that lane out.
[[gnu::always_inline]] inline void shadeSixteen(Pixel* out, const int32_t* row, __m512i below, const Pixel* background,
                                                int x, __mmask16 lanes, const ColumnTerms& columns,
                                                const RowTerms& rowTerms) {
  __m512i h = load(row + x);
  __m512i sx = _mm512_sub_epi32(h, load(row + x + 1));
  __m512i sy = _mm512_sub_epi32(h, below);
  __m512i light = _mm512_add_epi32(_mm512_mullo_epi32(load(columns.ox + x), sx), _mm512_mullo_epi32(rowTerms.oy, sy));
  __m512i distance = _mm512_add_epi32(load(columns.oxSquared + x), rowTerms.oySquared);
  __m512i falloff = _mm512_sub_epi32(clamp(_mm512_srai_epi32(light, kLightShift), -128, 128),
                                     _mm512_srai_epi32(distance, kLightShift));
  __m512i ix = clamp(_mm512_add_epi32(load(columns.x + x), _mm512_srai_epi32(sx, kRefractionShift)), 1, kWidth - 2);
  __m512i iy = clamp(_mm512_add_epi32(rowTerms.y, _mm512_srai_epi32(sy, kRefractionShift)), 1, kHeight - 2);
  __m512i index = _mm512_add_epi32(_mm512_slli_epi32(iy, 9), ix);
  __m512i p = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, index, background, 4);

  // clamp(c + falloff, 0, 255) per channel is a saturating add of the
  // falloff's positive part (never above 128) and a saturating subtraction
  // of its negative part, each copied into the three colour bytes; the
  // fourth byte is cleared.
  __m512i raise = _mm512_max_epi32(falloff, _mm512_setzero_si512());
  __m512i lower = _mm512_min_epi32(_mm512_sub_epi32(raise, falloff), _mm512_set1_epi32(255));
  __m512i spread = _mm512_set4_epi32(0x800C0C0C, 0x80080808, 0x80040404, 0x80000000);
  p = _mm512_adds_epu8(p, _mm512_shuffle_epi8(raise, spread));
  p = _mm512_subs_epu8(p, _mm512_shuffle_epi8(lower, spread));
  p = _mm512_and_si512(p, _mm512_set1_epi32(0x00FFFFFF));
  _mm512_mask_storeu_epi32(out + x, lanes, p);
}

// Refraction scatters the samples of a row over the picture's rows around
// it; one cache line of the row 48 below is asked for with every block, so
// that each row of the picture is on its way in before most of its samples
// are needed. See the AVX2 kernels.
[[gnu::always_inline]] inline void prefetchPicture(const Pixel* background, int y, int x) {
  int ahead = y + 48 < kHeight ? y + 48 : kHeight - 1;
  _mm_prefetch(reinterpret_cast<const char*>(background + ahead * kWidth + x), _MM_HINT_T1);
}

// The hardware's own prefetching keeps up with the rows of the two fields
// less well than with one stream; the rows eight ahead are asked for here
// (measured a little faster than two or four).
[[gnu::always_inline]] inline void prefetchFields(const int32_t* current, const int32_t* previous, int y, int x) {
  int ahead = y + 8 < kHeight - 3 ? y + 8 : kHeight - 3;
  _mm_prefetch(reinterpret_cast<const char*>(previous + (ahead + 2) * kWidth + x), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(current + (ahead + 1) * kWidth + x), _MM_HINT_T0);
}

// The sums along the rows of the older field, one row of them for each of
// the three rows that a step reads; each row of sums serves three steps.
struct RowSums {
  alignas(64) int32_t ofRow[3][kWidth];
  int32_t* of(int y) { return ofRow[y % 3]; }
};

// The wave step of the block from column x of row y + 1, working out the
// sums along row y + 2 on the way. Lanes outside the mask are not stored.
[[gnu::always_inline]] inline __m512i stepSixteen(int32_t* current, const int32_t* previous, RowSums& sums, int y,
                                                  int x, __mmask16 lanes) {
  __m512i sumsBelow = sumAcross(previous + (y + 2) * kWidth, x);
  store(sums.of(y + 2) + x, sumsBelow);
  __m512i stepped = stepFromSums(load(sums.of(y) + x), load(sums.of(y + 1) + x), sumsBelow,
                                 load(previous + (y + 1) * kWidth + x), load(current + (y + 1) * kWidth + x));
  _mm512_mask_storeu_epi32(current + (y + 1) * kWidth + x, lanes, stepped);
  return stepped;
}

// The step and the shading of one block in the fused pass below.
[[gnu::always_inline]] inline void stepAndShadeBlock(Pixel* frame, int32_t* current, const int32_t* previous,
                                                     const Pixel* background, RowSums& sums, const ColumnTerms& columns,
                                                     const RowTerms& rowTerms, int y, int x, __mmask16 lanes) {
  __m512i below = stepSixteen(current, previous, sums, y, x, lanes);
  prefetchFields(current, previous, y, x);
  prefetchPicture(background, y, x);
  shadeSixteen(frame + y * kWidth, current + y * kWidth, below, background, x, lanes, columns, rowTerms);
}

}  // namespace

void propagateRowsAvx512(int32_t* current, const int32_t* previous, int firstRow, int endRow) {
  for (int y = firstRow; y < endRow; ++y) {
    const int32_t* above = previous + (y - 1) * kWidth;
    const int32_t* row = previous + y * kWidth;
    const int32_t* below = previous + (y + 1) * kWidth;
    int32_t* out = current + y * kWidth;
    for (int x = 0; x < kWidth; x += 16) {
      __mmask16 lanes = lanesOfBlock(x);
      __m512i stepped =
          stepFromSums(sumAcross(above, x), sumAcross(row, x), sumAcross(below, x), load(row + x), load(out + x));
      _mm512_mask_storeu_epi32(out + x, lanes, stepped);
    }
  }
}

void shadeRowsAvx512(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
                     int endRow) {
  ColumnTerms columns;
  fillColumnTerms(columns, light);
  for (int y = firstRow; y < endRow; ++y) {
    const int32_t* row = heights + y * kWidth;
    RowTerms terms = rowTerms(light, y);
    for (int x = 0; x < kWidth; x += 16) {
      prefetchPicture(background, y, x);
      shadeSixteen(frame + y * kWidth, row, load(row + kWidth + x), background, x, lanesOfBlock(x), columns, terms);
    }
  }
}

// For each row y from firstRow to endRow - 1: the wave step of row y + 1,
// then the shading of row y, which takes the new heights below it from
// registers. The border blocks go outside the loop, which then needs no
// masks.
void propagateAndShadeRowsAvx512(Pixel* frame, int32_t* current, const int32_t* previous, const Pixel* background,
                                 LightPosition light, int firstRow, int endRow) {
  ColumnTerms columns;
  fillColumnTerms(columns, light);
  RowSums sums;
  for (int y = firstRow; y < firstRow + 2; ++y)
    for (int x = 0; x < kWidth; x += 16) store(sums.of(y) + x, sumAcross(previous + y * kWidth, x));
  for (int y = firstRow; y < endRow; ++y) {
    RowTerms terms = rowTerms(light, y);
    stepAndShadeBlock(frame, current, previous, background, sums, columns, terms, y, 0, lanesOfBlock(0));
    for (int x = 16; x < kLastBlock; x += 16)
      stepAndShadeBlock(frame, current, previous, background, sums, columns, terms, y, x, kInnerLanes);
    stepAndShadeBlock(frame, current, previous, background, sums, columns, terms, y, kLastBlock,
                      lanesOfBlock(kLastBlock));
  }
}

void blendPixelsAvx512(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end) {
  // Exact per channel for weights 0 to 256 only; see blendPixelsSse2.
  if (t < 0 || t > 256) {
    blendPixels(target, from, to, t, first, end);
    return;
  }
  __m512i weight = _mm512_set1_epi16(static_cast<int16_t>(t * 2));
  __m512i zero = _mm512_setzero_si512();
  int i = first;
  for (; i + 16 <= end; i += 16) {
    __m512i a = load(from + i);
    __m512i b = load(to + i);
    __m512i aLow = _mm512_unpacklo_epi8(a, zero);
    __m512i aHigh = _mm512_unpackhi_epi8(a, zero);
    __m512i low =
        _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(_mm512_unpacklo_epi8(b, zero), aLow), 7), weight);
    __m512i high =
        _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(_mm512_unpackhi_epi8(b, zero), aHigh), 7), weight);
    __m512i blended = _mm512_packus_epi16(_mm512_add_epi16(aLow, low), _mm512_add_epi16(aHigh, high));
    store(target + i, _mm512_and_si512(blended, _mm512_set1_epi32(0x00FFFFFF)));
  }
  blendPixels(target, from, to, t, i, end);
}

#endif
