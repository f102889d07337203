/*
 * Widens one row per call, from the stored form to one byte per index or four bytes per pixel. No
 * state is kept between calls, and the caller provides both rows. Where pixels grow, the target
 * must not overlap the source, because writing runs ahead of reading.
 */
#include "input/pixel_rows.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint8_t kOpaque = 255;

// Copying through memcpy allows any address: steps of 12 bytes do not stay 8-byte aligned.
template <class Value>
Value Load(const uint8_t* p) {
  Value value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void Store(uint8_t* p, uint64_t value) { std::memcpy(p, &value, sizeof value); }

}  // namespace

void ExpandWord15Row(const uint8_t* stored, uint32_t pixels, uint8_t* target) {
  for (uint32_t x = 0; x < pixels; ++x, stored += 2, target += 4) {
    const uint32_t word = stored[0] | (stored[1] << 8);
    // The top value 31 becomes 248, so full white stays just below 255.
    target[0] = static_cast<uint8_t>((word & 31) << 3);
    target[1] = static_cast<uint8_t>(((word >> 5) & 31) << 3);
    target[2] = static_cast<uint8_t>(((word >> 10) & 31) << 3);
    target[3] = kOpaque;
  }
}

void ExpandBgrRow(const uint8_t* stored, uint32_t pixels, uint8_t* target) {
  uint32_t x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four pixels per step: 12 bytes in by two loads, 16 bytes out by two
    // stores, alpha set by one mask.
    constexpr uint64_t kAlphaPair = 0xFF000000FF000000;
    // Ten pixels take two steps here and leave two for the loop below, so no load passes the row's
    // end.
    for (; x + 4 <= pixels; x += 4, stored += 12, target += 16) {
      const uint64_t first = Load<uint64_t>(stored);       // b0 g0 r0 b1 g1 r1 b2 g2
      const uint64_t last = Load<uint32_t>(stored + 8);    // r2 b3 g3 r3
      // Shifting by 8 moves b1 from bit 24 to bit 32, which frees the fourth byte for alpha.
      Store(target, (first & 0xFFFFFF) | ((first << 8) & 0xFFFFFF00000000) | kAlphaPair);
      // b2 and g2 are the top 16 bits of `first`; r2 joins them from `last`, whose other three
      // bytes move up to bit 32.
      Store(target + 8, (first >> 48) | ((last & 0xFF) << 16) | ((last << 24) & 0xFFFFFF00000000) | kAlphaPair);
    }
  }
  for (; x < pixels; ++x, stored += 3, target += 4) {
    target[0] = stored[0];
    target[1] = stored[1];
    target[2] = stored[2];
    target[3] = kOpaque;
  }
}

void ExpandBgrxRow(const uint8_t* stored, uint32_t pixels, uint8_t* target) {
  constexpr uint32_t kAlphaBits = 0xFF000000;
  for (uint32_t x = 0; x < pixels; ++x, stored += 4, target += 4) {
    if constexpr (std::endian::native == std::endian::little) {
      const uint32_t pixel = Load<uint32_t>(stored) | kAlphaBits;
      std::memcpy(target, &pixel, sizeof pixel);
    } else {
      target[0] = stored[0];
      target[1] = stored[1];
      target[2] = stored[2];
      target[3] = kOpaque;
    }
  }
}

void UnpackIndexRow(const uint8_t* packed, uint32_t pixels, uint32_t bits, uint8_t* target) {
  // `bits` must divide 8 evenly; 0 would divide by zero.
  const uint32_t perByte = 8 / bits;
  const uint32_t mask = (1u << bits) - 1;
  uint32_t x = 0;
  // Whole bytes first, then the pixels of a last, partly used byte.
  for (; x + perByte <= pixels; ++packed) {
    const uint32_t byte = *packed;
    for (uint32_t shift = 8; shift > 0; ++x) {
      shift -= bits;
      target[x] = static_cast<uint8_t>((byte >> shift) & mask);
    }
  }
  // With 2 bits and 5 pixels, the fifth comes from the top two bits of the second byte. With none
  // left over, `packed` is not read again.
  for (uint32_t shift = 8; x < pixels; ++x) {
    shift -= bits;
    target[x] = static_cast<uint8_t>((*packed >> shift) & mask);
  }
}
