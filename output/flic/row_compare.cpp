#include "output/flic/row_compare.h"

#include <bit>
#include <cstring>

namespace {

uint64_t Load64(const uint8_t* p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Byte index, within an 8-byte group, of the first set byte of a XOR.
uint32_t FirstSetByte(uint64_t difference) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<uint32_t>(std::countr_zero(difference)) / 8;
  } else {
    return static_cast<uint32_t>(std::countl_zero(difference)) / 8;
  }
}

}  // namespace

uint32_t FirstMismatchByte(const uint8_t* a, const uint8_t* b, uint32_t count) {
  uint32_t i = 0;
  // 32 bytes per step while nothing differs; the common case is long equal stretches.
  for (; i + 32 <= count; i += 32) {
    const uint64_t x0 = Load64(a + i) ^ Load64(b + i);
    const uint64_t x1 = Load64(a + i + 8) ^ Load64(b + i + 8);
    const uint64_t x2 = Load64(a + i + 16) ^ Load64(b + i + 16);
    const uint64_t x3 = Load64(a + i + 24) ^ Load64(b + i + 24);
    if ((x0 | x1 | x2 | x3) == 0) continue;
    if (x0 != 0) return i + FirstSetByte(x0);
    if (x1 != 0) return i + 8 + FirstSetByte(x1);
    if (x2 != 0) return i + 16 + FirstSetByte(x2);
    return i + 24 + FirstSetByte(x3);
  }
  for (; i + 8 <= count; i += 8) {
    const uint64_t x = Load64(a + i) ^ Load64(b + i);
    if (x != 0) return i + FirstSetByte(x);
  }
  for (; i < count; ++i) {
    if (a[i] != b[i]) return i;
  }
  return count;
}

namespace {

// A 15-bit pixel's attribute bit plays no part in its colour.
constexpr uint16_t kColourBits15 = 0x7FFF;

// Without tolerance a pixel is unchanged exactly when its colour bits are:
// all three bytes, or the 15 colour bits of a word (the attribute bit is
// then taken from the previous frame like the rest).
template <uint32_t PixelBytes>
bool SameColour(const uint8_t* previous, const uint8_t* current) {
  if constexpr (PixelBytes == 2) {
    return ((LoadUnitWord(previous) ^ LoadUnitWord(current)) & kColourBits15) == 0;
  } else {
    return UnitsEqual<PixelBytes>(previous, current);
  }
}

// Whether a tolerance lets any pixel that differs at all pass as unchanged.
// Two 15-bit colours that differ do so by 8 or more in a channel (a squared
// distance of at least 64); 24-bit ones by at least 1.
template <uint32_t PixelBytes>
bool ToleranceReaches(uint32_t squared) {
  return PixelBytes == 2 ? squared >= 64 : squared > 0;
}

template <uint32_t PixelBytes>
void TakePrevious(const uint8_t* previous, uint8_t* current) {
  std::memcpy(current, previous, PixelBytes);
}

// True when the pixel counts as unchanged; it is then rewritten.
template <uint32_t PixelBytes>
bool Unchanged(const uint8_t* previous, uint8_t* current, const PixelTolerance& tolerance) {
  if (SameColour<PixelBytes>(previous, current)) {
    TakePrevious<PixelBytes>(previous, current);
    return true;
  }
  if (!ToleranceReaches<PixelBytes>(tolerance.Squared) || ColourDistance(previous, current, PixelBytes) > tolerance.Squared) return false;
  TakePrevious<PixelBytes>(previous, current);
  return true;
}

}  // namespace

template <uint32_t PixelBytes>
uint32_t FirstDifference(const uint8_t* previous, uint8_t* current, uint32_t pixels, const PixelTolerance& tolerance) {
  const uint32_t bytes = pixels * PixelBytes;
  uint32_t from = 0;
  // Identical stretches are passed by block compare; only pixels that differ
  // at all get the distance test.
  while (from < bytes) {
    const uint32_t mismatch = from + FirstMismatchByte(previous + from, current + from, bytes - from);
    if (mismatch == bytes) return 0;
    const uint32_t pixel = mismatch / PixelBytes;
    const uint32_t offset = pixel * PixelBytes;
    if (!Unchanged<PixelBytes>(previous + offset, current + offset, tolerance)) return pixel + 1;
    from = offset + PixelBytes;
  }
  return 0;
}

template <uint32_t PixelBytes>
uint32_t CountChangedUnits(const uint8_t* previous, uint8_t* current, uint32_t pixels,
                           const PixelTolerance& tolerance) {
  uint32_t count = 0;
  if (!ToleranceReaches<PixelBytes>(tolerance.Squared)) {
    while (count < pixels && !SameColour<PixelBytes>(previous + count * PixelBytes, current + count * PixelBytes)) {
      ++count;
    }
    if (count < pixels) TakePrevious<PixelBytes>(previous + count * PixelBytes, current + count * PixelBytes);
    return count;
  }
  while (count < pixels && !Unchanged<PixelBytes>(previous + count * PixelBytes, current + count * PixelBytes, tolerance)) {
    ++count;
  }
  return count;
}

template uint32_t FirstDifference<2>(const uint8_t*, uint8_t*, uint32_t, const PixelTolerance&);
template uint32_t FirstDifference<3>(const uint8_t*, uint8_t*, uint32_t, const PixelTolerance&);
template uint32_t CountChangedUnits<2>(const uint8_t*, uint8_t*, uint32_t, const PixelTolerance&);
template uint32_t CountChangedUnits<3>(const uint8_t*, uint8_t*, uint32_t, const PixelTolerance&);
