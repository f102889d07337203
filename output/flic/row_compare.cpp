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

uint32_t FirstDifference(std::span<const uint8_t> a, std::span<const uint8_t> b, uint32_t unitBytes) {
  const uint32_t bytes = static_cast<uint32_t>(a.size() / unitBytes) * unitBytes;
  const uint32_t mismatch = FirstMismatchByte(a.data(), b.data(), bytes);
  return mismatch == bytes ? 0 : mismatch / unitBytes + 1;
}

uint32_t FirstDifference(std::span<const uint8_t> previous, std::span<uint8_t> current,
                         const PixelTolerance& tolerance) {
  const uint32_t unit = tolerance.BytesPerPixel;
  const uint32_t bytes = static_cast<uint32_t>(previous.size() / unit) * unit;
  uint32_t from = 0;
  // Identical stretches are passed by block compare; only pixels that differ
  // at all get the distance test.
  while (from < bytes) {
    const uint32_t mismatch = from + FirstMismatchByte(previous.data() + from, current.data() + from, bytes - from);
    if (mismatch == bytes) return 0;
    const uint32_t pixel = mismatch / unit;
    if (!WithinTolerance(previous.data() + pixel * unit, current.data() + pixel * unit, tolerance)) return pixel + 1;
    from = (pixel + 1) * unit;
  }
  return 0;
}

uint32_t CountChangedUnits(std::span<const uint8_t> a, std::span<const uint8_t> b, uint32_t unitBytes) {
  const uint32_t units = static_cast<uint32_t>(a.size() / unitBytes);
  uint32_t count = 0;
  if (unitBytes == 1) {
    while (count < units && a[count] != b[count]) ++count;
  } else {
    while (count < units && std::memcmp(a.data() + count * unitBytes, b.data() + count * unitBytes, unitBytes) != 0) {
      ++count;
    }
  }
  return count;
}

uint32_t CountChangedUnits(std::span<const uint8_t> previous, std::span<uint8_t> current,
                           const PixelTolerance& tolerance) {
  const uint32_t unit = tolerance.BytesPerPixel;
  const uint32_t units = static_cast<uint32_t>(previous.size() / unit);
  uint32_t count = 0;
  while (count < units && !WithinTolerance(previous.data() + count * unit, current.data() + count * unit, tolerance)) {
    ++count;
  }
  return count;
}
