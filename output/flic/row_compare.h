// Comparing a row of the previous frame with the same row of the current one,
// unit by unit. Bytes and words are compared exactly; whole pixels of the 16-
// and 24-bit deltas may be "within tolerance", and such a pixel is rewritten
// with the previous frame's value, so the frame kept for the next delta is
// exactly what a player shows. The unit size is a template argument so the
// loops compare a unit with a load or two, not a call.
#pragma once

#include <cstdint>
#include <cstring>

#include "colour/square_table.h"

struct PixelTolerance {
  uint32_t BytesPerPixel = 3;  // 2: 15-bit words, 3: blue, green, red
  uint32_t Squared = 0;        // largest squared colour distance taken as unchanged
};

// Index of the first byte where the ranges differ, or `count` when equal.
uint32_t FirstMismatchByte(const uint8_t* a, const uint8_t* b, uint32_t count);

inline uint16_t LoadUnitWord(const uint8_t* p) {
  uint16_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Units of 1, 2 or 3 bytes (a byte, a word, a blue-green-red pixel).
template <uint32_t UnitBytes>
inline bool UnitsEqual(const uint8_t* a, const uint8_t* b) {
  static_assert(UnitBytes >= 1 && UnitBytes <= 3);
  if constexpr (UnitBytes == 1) return a[0] == b[0];
  if constexpr (UnitBytes == 2) return LoadUnitWord(a) == LoadUnitWord(b);
  if constexpr (UnitBytes == 3) return LoadUnitWord(a) == LoadUnitWord(b) && a[2] == b[2];
}

// 1 + the index of the first of `units` units that differs, or 0 when all
// are equal.
template <uint32_t UnitBytes>
inline uint32_t FirstDifference(const uint8_t* a, const uint8_t* b, uint32_t units) {
  const uint32_t bytes = units * UnitBytes;
  const uint32_t mismatch = FirstMismatchByte(a, b, bytes);
  return mismatch == bytes ? 0 : mismatch / UnitBytes + 1;
}

// Number of units from the start that differ, up to the first equal unit.
template <uint32_t UnitBytes>
inline uint32_t CountChangedUnits(const uint8_t* a, const uint8_t* b, uint32_t units) {
  uint32_t count = 0;
  while (count < units && !UnitsEqual<UnitBytes>(a + count * UnitBytes, b + count * UnitBytes)) ++count;
  return count;
}

// Squared colour distance of two pixels. 15-bit channels are widened to 8
// bits (times 8) first, so one tolerance means the same at both depths.
inline uint32_t ColourDistance(const uint8_t* a, const uint8_t* b, uint32_t bytesPerPixel) {
  if (bytesPerPixel == 2) {
    const int wa = a[0] | (a[1] << 8);
    const int wb = b[0] | (b[1] << 8);
    const int dr = (((wa >> 10) & 31) - ((wb >> 10) & 31)) * 8;
    const int dg = (((wa >> 5) & 31) - ((wb >> 5) & 31)) * 8;
    const int db = ((wa & 31) - (wb & 31)) * 8;
    return static_cast<uint32_t>(SquareOf(dr) + SquareOf(dg) + SquareOf(db));
  }
  return static_cast<uint32_t>(SquareOf(a[0] - b[0]) + SquareOf(a[1] - b[1]) + SquareOf(a[2] - b[2]));
}

// True when the current pixel is within tolerance of the previous one; it is
// then overwritten with the previous pixel.
inline bool WithinTolerance(const uint8_t* previous, uint8_t* current, const PixelTolerance& tolerance) {
  if (ColourDistance(previous, current, tolerance.BytesPerPixel) > tolerance.Squared) return false;
  for (uint32_t i = 0; i < tolerance.BytesPerPixel; ++i) current[i] = previous[i];
  return true;
}

// The same over pixels of `PixelBytes` (tolerance.BytesPerPixel), where a
// pixel within tolerance counts as unchanged; every pixel passed over that
// way is rewritten in `current`.
template <uint32_t PixelBytes>
uint32_t FirstDifference(const uint8_t* previous, uint8_t* current, uint32_t pixels, const PixelTolerance& tolerance);
// Changed pixels from the start; the first pixel within tolerance ends the
// count and is rewritten.
template <uint32_t PixelBytes>
uint32_t CountChangedUnits(const uint8_t* previous, uint8_t* current, uint32_t pixels, const PixelTolerance& tolerance);
