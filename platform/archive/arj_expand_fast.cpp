// ARJ method 4: LZ77 without Huffman codes. Every item starts with a number
// in a unary-prefixed code: k 1 bits (stopped by a 0 bit unless k reaches the
// most the code allows) select a width and a base, and width more bits are
// added to the base.
//   - The length number: widths 0 to 7, base 2^k - 1. 0 is a literal in the
//     next 8 bits; n > 0 a match of n + 2 bytes.
//   - After a match length, its distance - 1: widths 9 to 13 (k up to 4),
//     base 512 * (2^k - 1).
#include <bit>

#include "platform/archive/arj_expand.h"

namespace {

constexpr int kLengthPrefixBits = 7;
constexpr int kDistancePrefixBits = 4;
constexpr int kDistanceFirstWidth = 9;
constexpr uint32_t kMatchBias = 2;

// The number of leading 1 bits, at most `most`; the stopping 0 is taken too.
inline int Prefix(MsbBitInput& input, int most) {
  const uint32_t peeked = PeekMsbBits(input, most) << (32 - most);
  int ones = std::countl_one(peeked);
  if (ones >= most) {
    DropMsbBits(input, most);
    return most;
  }
  DropMsbBits(input, ones + 1);
  return ones;
}

}  // namespace

uint16_t ArjExpandFast(MsbBitInput& input, OutputWindow& window, uint32_t size) {
  while (window.Produced < size) {
    const int lengthWidth = Prefix(input, kLengthPrefixBits);
    const uint32_t number = (1u << lengthWidth) - 1 + GetMsbBits(input, lengthWidth);
    if (number == 0) {
      const uint32_t literal = GetMsbBits(input, 8);
      if (MsbPastEnd(input)) return kArchiveDamaged;
      if (!PutByte(window, static_cast<uint8_t>(literal))) return window.Output->Status;
      continue;
    }
    const uint32_t length = number + kMatchBias;
    const int k = Prefix(input, kDistancePrefixBits);
    const uint32_t distance =
        (((1u << k) - 1) << kDistanceFirstWidth) + GetMsbBits(input, kDistanceFirstWidth + k) + 1;
    if (MsbPastEnd(input) || distance > window.Produced || distance > kArjWindowBytes ||
        length > size - window.Produced)
      return kArchiveDamaged;
    if (!CopyMatch(window, distance, length)) return window.Output->Status;
  }
  return kArchiveOk;
}
