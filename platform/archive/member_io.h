// The byte streams under every decoder: the compressed bytes of one member
// read in blocks and never beyond its compressed size, bits taken from them
// lowest bit first, and the extracted bytes written in blocks to the member's
// file, counted against its declared size, with CRC and progress.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/archive/archive.h"

inline constexpr uint32_t kOutputBlockBytes = 8192;  // the most one progress step covers

struct MemberInput {
  std::FILE* File = nullptr;  // positioned at the member's data
  uint64_t Remaining = 0;     // compressed bytes not yet read
  bool ReadFailed = false;    // the file ended or failed inside the member
};

// Up to `capacity` bytes; 0 at the member's end.
size_t ReadMemberInput(MemberInput& input, uint8_t* destination, size_t capacity);

enum class CrcKind : uint8_t { Crc32, Crc16 };

struct MemberOutput {
  int File = -1;
  uint32_t Declared = 0;  // the member's size: no byte is written beyond it
  uint32_t Written = 0;
  CrcKind Kind = CrcKind::Crc32;
  uint32_t Crc = 0;
  const ArchiveHooks* Hooks = nullptr;
  uint16_t Status = kArchiveOk;  // the first failure: too much data, a write error, a stop
};

// Writes in blocks of at most kOutputBlockBytes, each followed by the
// progress hook. False once Status is set (nothing more is written).
bool WriteMemberOutput(MemberOutput& output, const uint8_t* bytes, size_t count);

uint16_t UpdateCrc16(uint16_t crc, const uint8_t* bytes, size_t count);

// Lowest-bit-first reader over a member's compressed bytes. Bits asked for
// beyond the member's end read as 0 and set PastEnd.
struct BitInput {
  MemberInput* Source = nullptr;
  uint8_t Block[kOutputBlockBytes];
  size_t Fill = 0;
  size_t At = 0;
  uint32_t Bits = 0;
  int Count = 0;
  bool PastEnd = false;
};

void RefillBitInput(BitInput& input);

// n is at most 24.
inline void NeedBits(BitInput& input, int n) {
  while (input.Count < n) {
    if (input.At == input.Fill) RefillBitInput(input);
    uint32_t byte = 0;
    if (input.At < input.Fill) byte = input.Block[input.At++];
    else input.PastEnd = true;
    input.Bits |= byte << input.Count;
    input.Count += 8;
  }
}

inline uint32_t GetBits(BitInput& input, int n) {
  NeedBits(input, n);
  uint32_t value = input.Bits & ((1u << n) - 1);
  input.Bits >>= n;
  input.Count -= n;
  return value;
}

// The last 32K bytes written, for the methods that copy earlier output
// (their distances reach 8K at most). Bytes before the start read as 0.
inline constexpr uint32_t kWindowBytes = 32768;
inline constexpr uint32_t kWindowMask = kWindowBytes - 1;

struct OutputWindow {
  MemberOutput* Output = nullptr;
  uint8_t Ring[kWindowBytes] = {};
  uint32_t Produced = 0;   // bytes put so far
  uint32_t FlushedTo = 0;  // bytes handed to Output so far
};

// Hands the bytes since the last flush to the output.
bool FlushWindow(OutputWindow& window);
// Empties the window (a member's matches may reach back into zeros) for a
// member going to `output`.
void StartWindow(OutputWindow& window, MemberOutput& output);

// The caller checks the member's size first, so Produced never passes it.
inline bool PutByte(OutputWindow& window, uint8_t byte) {
  window.Ring[window.Produced & kWindowMask] = byte;
  ++window.Produced;
  if ((window.Produced & (kOutputBlockBytes - 1)) == 0) return FlushWindow(window);
  return true;
}

inline bool CopyMatch(OutputWindow& window, uint32_t distance, uint32_t length) {
  while (length > 0) {
    // Copy up to the next block end in one plain loop.
    uint32_t room = kOutputBlockBytes - (window.Produced & (kOutputBlockBytes - 1));
    uint32_t run = length < room ? length : room;
    uint32_t to = window.Produced;
    for (uint32_t i = 0; i < run; ++i, ++to) window.Ring[to & kWindowMask] = window.Ring[(to - distance) & kWindowMask];
    window.Produced = to;
    length -= run;
    if ((window.Produced & (kOutputBlockBytes - 1)) == 0 && !FlushWindow(window)) return false;
  }
  return true;
}

// The legacy ZIP decoders: each stops once `size` bytes are out. Ok,
// kArchiveDamaged, or the output's own failure.
uint16_t Unshrink(BitInput& input, OutputWindow& window, uint32_t size);
uint16_t Unreduce(BitInput& input, OutputWindow& window, uint32_t size, int factor);
uint16_t Explode(BitInput& input, OutputWindow& window, uint32_t size, bool bigWindow, bool literalTree);
