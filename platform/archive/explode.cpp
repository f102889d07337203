// Imploding is LZ77 over a 4K or 8K window with Shannon-Fano coded literals,
// lengths and distance high bits. A flag bit of 1 starts a literal (coded by
// the literal tree, or 8 plain bits without one), 0 a match: the distance's
// low 6 (4K) or 7 (8K) bits, its high 6 bits by the distance tree, then the
// length by the length tree (63 adds a byte). Matches are at least 3 bytes
// long with a literal tree, 2 without.
//
// The trees are stored as runs of bit lengths. Their codes are the canonical
// ones of those lengths with every bit inverted, most significant bit first.
#include <array>

#include "platform/archive/member_io.h"

namespace {

constexpr int kMaxCodeBits = 16;
constexpr uint32_t kLiteralSymbols = 256;
constexpr uint32_t kLengthSymbols = 64;
constexpr uint32_t kDistanceSymbols = 64;
constexpr uint32_t kLongLength = 63;  // a length byte follows

struct ShannonFanoTree {
  std::array<uint16_t, kMaxCodeBits + 1> Count{};  // codes of each length
  std::array<uint16_t, kLiteralSymbols> Symbol{};  // by length, then by value
};

bool ReadTree(BitInput& input, ShannonFanoTree& tree, uint32_t symbols) {
  std::array<uint8_t, kLiteralSymbols> lengths{};
  uint32_t runs = GetBits(input, 8) + 1;
  uint32_t filled = 0;
  for (uint32_t i = 0; i < runs; ++i) {
    uint32_t run = GetBits(input, 8);
    uint32_t bits = (run & 0x0F) + 1;
    uint32_t count = (run >> 4) + 1;
    if (count > symbols - filled) return false;
    for (uint32_t k = 0; k < count; ++k) lengths[filled++] = static_cast<uint8_t>(bits);
  }
  if (filled != symbols || input.PastEnd) return false;

  tree.Count.fill(0);
  for (uint32_t s = 0; s < symbols; ++s) ++tree.Count[lengths[s]];
  std::array<uint16_t, kMaxCodeBits + 2> next{};
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) next[bits + 1] = next[bits] + tree.Count[bits];
  for (uint32_t s = 0; s < symbols; ++s) tree.Symbol[next[lengths[s]]++] = static_cast<uint16_t>(s);
  // More codes than the lengths allow cannot be decoded.
  int32_t left = 1;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    left = left * 2 - tree.Count[bits];
    if (left < 0) return false;
  }
  return true;
}

// -1 when no code of up to 16 bits matches.
inline int Decode(BitInput& input, const ShannonFanoTree& tree) {
  int32_t code = 0;
  int32_t first = 0;
  int32_t index = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code |= static_cast<int32_t>(GetBits(input, 1) ^ 1);
    int32_t count = tree.Count[bits];
    if (code - first < count) return tree.Symbol[index + code - first];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

}  // namespace

uint16_t Explode(BitInput& input, OutputWindow& window, uint32_t size, bool bigWindow, bool literalTree) {
  static ShannonFanoTree literals;
  static ShannonFanoTree lengths;
  static ShannonFanoTree distances;
  if (literalTree && !ReadTree(input, literals, kLiteralSymbols)) return kArchiveDamaged;
  if (!ReadTree(input, lengths, kLengthSymbols) || !ReadTree(input, distances, kDistanceSymbols))
    return kArchiveDamaged;
  const int lowDistanceBits = bigWindow ? 7 : 6;
  const uint32_t minMatch = literalTree ? 3 : 2;

  while (window.Produced < size) {
    if (GetBits(input, 1) == 1) {
      int literal = literalTree ? Decode(input, literals) : static_cast<int>(GetBits(input, 8));
      if (literal < 0 || input.PastEnd) return kArchiveDamaged;
      if (!PutByte(window, static_cast<uint8_t>(literal))) return window.Output->Status;
      continue;
    }
    uint32_t low = GetBits(input, lowDistanceBits);
    int high = Decode(input, distances);
    int code = Decode(input, lengths);
    if (high < 0 || code < 0) return kArchiveDamaged;
    uint32_t length = static_cast<uint32_t>(code);
    if (length == kLongLength) length += GetBits(input, 8);
    length += minMatch;
    if (input.PastEnd || length > size - window.Produced) return kArchiveDamaged;
    uint32_t distance = ((static_cast<uint32_t>(high) << lowDistanceBits) | low) + 1;
    if (!CopyMatch(window, distance, length)) return window.Output->Status;
  }
  return kArchiveOk;
}
