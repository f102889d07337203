// The ARJ decoders. Both methods are LZ77 over a 26624-byte window; their
// bits are read most significant bit first, unlike the ZIP methods'.
#pragma once

#include <cstdint>

#include "platform/archive/member_io.h"

inline constexpr uint32_t kArjWindowBytes = 26624;  // no match reaches further back
static_assert(kArjWindowBytes <= kWindowBytes);

// Most-significant-bit-first reader over a member's compressed bytes. Bits
// asked for beyond the member's end read as 0; taking any of them is damage.
struct MsbBitInput {
  MemberInput* Source = nullptr;
  uint8_t Block[kOutputBlockBytes];
  size_t Fill = 0;
  size_t At = 0;
  uint64_t Bits = 0;     // the next bit is bit 63
  int Count = 0;         // bits held in Bits
  int PaddingBits = 0;   // the last of the held bits that lie beyond the member's end
};

void RefillMsbBitInput(MsbBitInput& input);

// n is at most 32.
inline void NeedMsbBits(MsbBitInput& input, int n) {
  while (input.Count < n) {
    if (input.At == input.Fill) RefillMsbBitInput(input);
    uint64_t byte = 0;
    if (input.At < input.Fill) byte = input.Block[input.At++];
    else input.PaddingBits += 8;
    input.Bits |= byte << (56 - input.Count);
    input.Count += 8;
  }
}

inline uint32_t PeekMsbBits(MsbBitInput& input, int n) {
  NeedMsbBits(input, n);
  return static_cast<uint32_t>(input.Bits >> (64 - n));
}

// Only bits already peeked may be dropped.
inline void DropMsbBits(MsbBitInput& input, int n) {
  input.Bits <<= n;
  input.Count -= n;
}

inline uint32_t GetMsbBits(MsbBitInput& input, int n) {
  if (n == 0) return 0;
  uint32_t value = PeekMsbBits(input, n);
  DropMsbBits(input, n);
  return value;
}

// Some bit taken so far lay beyond the member's end.
inline bool MsbPastEnd(const MsbBitInput& input) { return input.PaddingBits > input.Count; }

// Each stops once `size` bytes are out. Ok, kArchiveDamaged, or the output's
// own failure. Methods 1 to 3 share one decoder; method 4 has its own.
uint16_t ArjExpand(MsbBitInput& input, OutputWindow& window, uint32_t size);
uint16_t ArjExpandFast(MsbBitInput& input, OutputWindow& window, uint32_t size);
