/*
 * Moves a line of 4-byte pixels by a real offset, and copies picture columns to and from
 * contiguous lines so that the same routine can shift them. BuildShiftWeights must run first: it
 * splits the offset and fills the tables of one form, which ShiftLine can reuse for each line with
 * that offset. ShiftLine clears the target, then copies pixels for a whole offset or lets
 * BlendRange mix neighbouring pairs for a fractional one.
 */
#include "processing/shift_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "processing/pixel_math.h"

namespace {

constexpr float kFixedOne = 65535.0f;  // 1.0 in the opaque tables
constexpr int kFixedShift = 16;

constexpr uint8_t kClearPixel[kTrueColourBytes] = {0, 0, 0, 0};

inline void BlendOpaque(const uint8_t* a, const uint8_t* b, uint8_t* out, const ShiftWeights& w) {
  out[kBlueByte] = static_cast<uint8_t>((w.OpaqueA[a[kBlueByte]] + w.OpaqueB[b[kBlueByte]]) >> kFixedShift);
  out[kGreenByte] = static_cast<uint8_t>((w.OpaqueA[a[kGreenByte]] + w.OpaqueB[b[kGreenByte]]) >> kFixedShift);
  out[kRedByte] = static_cast<uint8_t>((w.OpaqueA[a[kRedByte]] + w.OpaqueB[b[kRedByte]]) >> kFixedShift);
  out[kAlphaByte] = kOpaque;
}

// The colour keeps the weight of its source alpha: it is not divided by the
// alpha that results.
inline void BlendAlpha(const uint8_t* a, const uint8_t* b, uint8_t* out, const ShiftWeights& w) {
  const float alphaA = kAlphaFraction[a[kAlphaByte]];
  const float alphaB = kAlphaFraction[b[kAlphaByte]];
  for (uint32_t c = kBlueByte; c <= kRedByte; ++c)
    out[c] = NearestByte(w.AlphaA[a[c]] * alphaA + w.AlphaB[b[c]] * alphaB);
  out[kAlphaByte] = NearestByte(w.AlphaA[a[kAlphaByte]] + w.AlphaB[b[kAlphaByte]]);
}

// Target pixels first..last blend source pixels x - offset (a) and
// x - offset + 1 (b); a source pixel outside the line is clear. Only the
// first a and the last b can fall outside, so the loop itself has no tests.
template <bool kOpaqueForm>
void BlendRange(const uint8_t* source, int64_t n, uint8_t* target, int64_t first, int64_t last, int64_t offset,
                const ShiftWeights& weights) {
  auto blend = [&](const uint8_t* a, const uint8_t* b, uint8_t* out) {
    if constexpr (kOpaqueForm) BlendOpaque(a, b, out, weights);
    else BlendAlpha(a, b, out, weights);
  };
  auto at = [&](int64_t i) { return i >= 0 && i < n ? source + i * kTrueColourBytes : kClearPixel; };
  int64_t x = first;
  // A forward shift starts here, because its first a is source pixel -1. For s = 2.25, target 2
  // takes 0.25 of clear and 0.75 of source pixel 0.
  if (x <= last && x - offset < 0) {
    blend(kClearPixel, at(x - offset + 1), target + x * kTrueColourBytes);
    ++x;
  }
  int64_t end = last;
  // The last pixel is held back when its b would be source pixel n, past the line. If the target
  // ends sooner, b is still inside and the loop takes it.
  if (end >= x && end - offset + 1 >= n) --end;
  for (; x <= end; ++x) {
    const uint8_t* a = source + (x - offset) * kTrueColourBytes;
    blend(a, a + kTrueColourBytes, target + x * kTrueColourBytes);
  }
  if (end < last && x <= last) blend(at(last - offset), kClearPixel, target + last * kTrueColourBytes);
}

}  // namespace

void BuildShiftWeights(float s, bool opaque, ShiftWeights& weights) {
  // Truncation gives K = -1 and f = 0.25 for -1.25, but K = 0 for both 0.25 and -0.25, which
  // Forward then tells apart.
  weights.Whole = static_cast<int32_t>(s);
  weights.Fraction = std::fabs(s - static_cast<float>(weights.Whole));
  weights.Forward = s > 0.0f;
  weights.Opaque = opaque;
  if (weights.Fraction == 0.0f) return;
  const float f = weights.Fraction;
  // At s = 2.25 the wanted position is 0.25 before source pixel x - 2, which is b, so a weighs
  // 0.25. At s = -1.25 it is 0.25 past pixel x + 1, which is a, so a weighs 0.75.
  const float wA = weights.Forward ? f : 1.0f - f;
  const float wB = weights.Forward ? 1.0f - f : f;
  for (int v = 0; v < 256; ++v) {
    const float value = static_cast<float>(v);
    if (opaque) {
      weights.OpaqueA[v] = RoundHalfEvenSmall(value * wA * kFixedOne);  // at most 255 x 65535
      weights.OpaqueB[v] = RoundHalfEvenSmall(value * wB * kFixedOne);
    } else {
      weights.AlphaA[v] = value * wA;
      weights.AlphaB[v] = value * wB;
    }
  }
}

void ShiftLine(std::span<const uint8_t> source, std::span<uint8_t> target, const ShiftWeights& weights) {
  const int64_t n = static_cast<int64_t>(source.size() / kTrueColourBytes);
  const int64_t m = static_cast<int64_t>(target.size() / kTrueColourBytes);
  const int64_t k = weights.Whole;
  // Both paths below write just the pixels the source reaches, so the rest must be cleared first;
  // source and target must not overlap.
  std::memset(target.data(), 0, target.size());

  if (weights.Fraction == 0.0f) {
    // With n = 4, m = 5 and k = 3, target pixels 3 and 4 take source pixels 0 and 1, and the other
    // two are dropped.
    const int64_t first = std::clamp<int64_t>(k, 0, m);
    const int64_t last = std::clamp<int64_t>(n + k, first, m);
    if (last > first)
      std::memcpy(target.data() + first * kTrueColourBytes, source.data() + (first - k) * kTrueColourBytes,
                  static_cast<size_t>(last - first) * kTrueColourBytes);
    return;
  }
  // Forward, target x blends source x - K - 1 and x - K from x = K on;
  // backward, source x - K and x - K + 1 from x = 0 on.
  const int64_t offset = weights.Forward ? k + 1 : k;
  const int64_t first = std::max<int64_t>(offset - 1, 0);
  // A line shifted wholly off the target gives a last below first, and BlendRange then draws
  // nothing.
  const int64_t last = std::min<int64_t>(n + offset - 1, m - 1);
  if (weights.Opaque) BlendRange<true>(source.data(), n, target.data(), first, last, offset, weights);
  else BlendRange<false>(source.data(), n, target.data(), first, last, offset, weights);
}

void GatherColumn(const PictureBuffer& picture, uint32_t x, std::span<uint8_t> line) {
  const size_t column = static_cast<size_t>(x) * kTrueColourBytes;
  // The length of the line sets the row count, so the picture must have at least that many rows.
  const uint32_t rows = static_cast<uint32_t>(line.size() / kTrueColourBytes);
  for (uint32_t y = 0; y < rows; ++y) std::memcpy(&line[y * kTrueColourBytes], picture.Rows[y] + column, kTrueColourBytes);
}

void ScatterColumn(std::span<const uint8_t> line, PictureBuffer& picture, uint32_t x) {
  const size_t column = static_cast<size_t>(x) * kTrueColourBytes;
  const uint32_t rows = static_cast<uint32_t>(line.size() / kTrueColourBytes);
  for (uint32_t y = 0; y < rows; ++y) std::memcpy(picture.Rows[y] + column, &line[y * kTrueColourBytes], kTrueColourBytes);
}
