// The frame's kernels on SSE2, which every x86-64 processor and every
// processor the 32-bit build supports has: four cells a step for the wave
// step and the blend, eight pixels for the shading.
#include "frame/frame_kernels_sets.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "render/pictures.h"
#include "render/shade.h"
#include "sim/field.h"

namespace {

// Helpers are forced inline: as calls they pass vectors through memory.
[[gnu::always_inline]] inline __m128i load(const int32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
[[gnu::always_inline]] inline __m128i load(const Pixel* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
[[gnu::always_inline]] inline void store(int32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
[[gnu::always_inline]] inline void store(Pixel* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The low 32 bits of each product; SSE2 multiplies only lanes 0 and 2 at once.
[[gnu::always_inline]] inline __m128i multiply(__m128i a, __m128i b) {
  __m128i even = _mm_mul_epu32(a, b);
  __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

[[gnu::always_inline]] inline __m128i clamp16(__m128i value, int16_t low, int16_t high) {
  return _mm_min_epi16(_mm_max_epi16(value, _mm_set1_epi16(low)), _mm_set1_epi16(high));
}

// The wave step of the four cells from column x.
[[gnu::always_inline]] inline __m128i stepCells(const int32_t* above, const int32_t* row, const int32_t* below,
                                                const int32_t* out, int x) {
  __m128i sum = _mm_add_epi32(_mm_add_epi32(load(above + x - 1), load(above + x)), load(above + x + 1));
  sum = _mm_add_epi32(sum, _mm_add_epi32(load(row + x - 1), load(row + x + 1)));
  sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_add_epi32(load(below + x - 1), load(below + x)), load(below + x + 1)));
  __m128i v = _mm_sub_epi32(_mm_srai_epi32(sum, kNeighbourSumShift), load(out + x));
  return _mm_sub_epi32(v, _mm_srai_epi32(v, kDampingShift));
}

// The part of four pixels' shading that needs 32 bits: slopes and products.
struct Terms {
  __m128i sx;
  __m128i sy;
  __m128i lightTerm;  // (ox * sx + oy * sy) >> kLightShift, not yet clamped
  __m128i distance;   // (ox * ox + oy * oy) >> kLightShift
};

[[gnu::always_inline]] inline Terms termsOf(const int32_t* row, const int32_t* below, int x, __m128i ox, __m128i oy,
                                            __m128i oySquared) {
  __m128i h = load(row + x);
  __m128i sx = _mm_sub_epi32(h, load(row + x + 1));
  __m128i sy = _mm_sub_epi32(h, load(below + x));
  __m128i light = _mm_add_epi32(multiply(ox, sx), multiply(oy, sy));
  __m128i distance = _mm_add_epi32(multiply(ox, ox), oySquared);
  return {sx, sy, _mm_srai_epi32(light, kLightShift), _mm_srai_epi32(distance, kLightShift)};
}

// Shades the eight pixels from column x of row y: two sets of four lanes of
// 32 bits for the products, then eight lanes of 16 bits for the clamps.
// Saturating to 16 bits changes no clamped result: every bound lies well
// inside 16 bits, a falloff that saturates is far below -255, and a slope
// that saturates still puts its sample beyond the edge that the clamp sets it on.
[[gnu::always_inline]] inline void shadeEight(Pixel* out, const int32_t* row, const int32_t* below,
                                              const Pixel* background, int x, int y, __m128i lightX, __m128i oy,
                                              __m128i oySquared) {
  __m128i columns = _mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3));
  __m128i columnsHigh = _mm_add_epi32(columns, _mm_set1_epi32(4));
  Terms low = termsOf(row, below, x, _mm_sub_epi32(columns, lightX), oy, oySquared);
  Terms high = termsOf(row, below, x + 4, _mm_sub_epi32(columnsHigh, lightX), oy, oySquared);

  __m128i lightTerm = clamp16(_mm_packs_epi32(low.lightTerm, high.lightTerm), -128, 128);
  __m128i falloff = _mm_subs_epi16(lightTerm, _mm_packs_epi32(low.distance, high.distance));
  __m128i stepX = _mm_srai_epi16(_mm_packs_epi32(low.sx, high.sx), kRefractionShift);
  __m128i stepY = _mm_srai_epi16(_mm_packs_epi32(low.sy, high.sy), kRefractionShift);
  __m128i ix = clamp16(_mm_add_epi16(_mm_packs_epi32(columns, columnsHigh), stepX), 1, kWidth - 2);
  __m128i iy = clamp16(_mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(y)), stepY), 1, kHeight - 2);

  // iy * 512 + ix; SSE2 has no gather, so the samples are read one by one.
  __m128i toIndex = _mm_set1_epi32(kWidth << 16 | 1);
  alignas(16) int32_t at[8];
  store(at, _mm_madd_epi16(_mm_unpacklo_epi16(ix, iy), toIndex));
  store(at + 4, _mm_madd_epi16(_mm_unpackhi_epi16(ix, iy), toIndex));
  __m128i p = _mm_setr_epi32(static_cast<int32_t>(background[at[0]]), static_cast<int32_t>(background[at[1]]),
                             static_cast<int32_t>(background[at[2]]), static_cast<int32_t>(background[at[3]]));
  __m128i pHigh = _mm_setr_epi32(static_cast<int32_t>(background[at[4]]), static_cast<int32_t>(background[at[5]]),
                                 static_cast<int32_t>(background[at[6]]), static_cast<int32_t>(background[at[7]]));

  // clamp(c + falloff, 0, 255) per channel is a saturating add of the
  // falloff's positive part and a saturating subtraction of its negative
  // part, each clamped to 0..255 and copied into the bytes of its pixel.
  __m128i raise = _mm_packus_epi16(falloff, falloff);
  __m128i lower = _mm_packus_epi16(_mm_subs_epi16(_mm_setzero_si128(), falloff), falloff);
  raise = _mm_unpacklo_epi8(raise, raise);
  lower = _mm_unpacklo_epi8(lower, lower);
  __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  p = _mm_subs_epu8(_mm_adds_epu8(p, _mm_unpacklo_epi16(raise, raise)), _mm_unpacklo_epi16(lower, lower));
  pHigh = _mm_subs_epu8(_mm_adds_epu8(pHigh, _mm_unpackhi_epi16(raise, raise)), _mm_unpackhi_epi16(lower, lower));
  store(out + x, _mm_and_si128(p, colour));
  store(out + x + 4, _mm_and_si128(pHigh, colour));
}

}  // namespace

void propagateRowsSse2(int32_t* current, const int32_t* previous, int firstRow, int endRow) {
  // The loop ends on the block that holds column 507; the last four columns,
  // 507 to 510, are computed before it, while their old heights are still there.
  constexpr int kLast = kWidth - 1 - 4;
  for (int y = firstRow; y < endRow; ++y) {
    const int32_t* above = previous + (y - 1) * kWidth;
    const int32_t* row = previous + y * kWidth;
    const int32_t* below = previous + (y + 1) * kWidth;
    int32_t* out = current + y * kWidth;
    __m128i last = stepCells(above, row, below, out, kLast);
    for (int x = 1; x < kLast; x += 4) store(out + x, stepCells(above, row, below, out, x));
    store(out + kLast, last);
  }
}

void shadeRowsSse2(Pixel* frame, const int32_t* heights, const Pixel* background, LightPosition light, int firstRow,
                   int endRow) {
  // Eight pixels a step; the last step overlaps its neighbour to end on column 510.
  constexpr int kLast = kWidth - 1 - 8;
  __m128i lightX = _mm_set1_epi32(light.x);
  for (int y = firstRow; y < endRow; ++y) {
    const int32_t* row = heights + y * kWidth;
    const int32_t* below = row + kWidth;
    Pixel* out = frame + y * kWidth;
    __m128i oy = _mm_sub_epi32(_mm_set1_epi32(y), _mm_set1_epi32(light.y));
    __m128i oySquared = multiply(oy, oy);
    // A line of the picture's row 48 below, before its samples need it; see the AVX2 kernels.
    const Pixel* ahead = background + (y + 48 < kHeight ? y + 48 : kHeight - 1) * kWidth;
    for (int x = 1; x < kLast; x += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T1);
      shadeEight(out, row, below, background, x, y, lightX, oy, oySquared);
    }
    shadeEight(out, row, below, background, kLast, y, lightX, oy, oySquared);
  }
}

void blendPixelsSse2(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end) {
  // For weights 0 to 256 the blend is exact per channel, from + floor((to -
  // from) * t / 256), and that is what the 16-bit lanes compute: the
  // difference times 128 and the weight times 2 both fit, and the high half
  // of their product is the floor. Other weights mix the channels.
  if (t < 0 || t > 256) {
    blendPixels(target, from, to, t, first, end);
    return;
  }
  __m128i weight = _mm_set1_epi16(static_cast<int16_t>(t * 2));
  __m128i zero = _mm_setzero_si128();
  __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int i = first;
  for (; i + 4 <= end; i += 4) {
    __m128i a = load(from + i);
    __m128i b = load(to + i);
    __m128i aLow = _mm_unpacklo_epi8(a, zero);
    __m128i aHigh = _mm_unpackhi_epi8(a, zero);
    __m128i low = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(b, zero), aLow), 7), weight);
    __m128i high = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(b, zero), aHigh), 7), weight);
    __m128i blended = _mm_packus_epi16(_mm_add_epi16(aLow, low), _mm_add_epi16(aHigh, high));
    store(target + i, _mm_and_si128(blended, colour));
  }
  blendPixels(target, from, to, t, i, end);
}

#endif
