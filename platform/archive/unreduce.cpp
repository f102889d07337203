// Reducing works in two stages. The bytes are first coded against follower
// sets: for each previous byte a list of up to 32 likely next bytes, so that
// a byte in the list costs a flag bit and an index. The bytes that come out
// of that stage hold literals and matches: 144 (DLE) escapes a match, DLE 0
// stands for 144 itself, and the factor (1 to 4) splits the match byte
// between the length and the high bits of the distance.
#include <array>

#include "platform/archive/member_io.h"

namespace {

constexpr uint8_t kDle = 144;
constexpr int kFollowerCountBits = 6;
constexpr uint32_t kMaxFollowers = 32;
constexpr uint32_t kMinMatch = 3;

struct FollowerSets {
  std::array<std::array<uint8_t, kMaxFollowers>, 256> Bytes;
  std::array<uint8_t, 256> Count;
};

// Bits of an index into a set of n followers (at least 1).
int IndexBits(uint32_t n) {
  int bits = 1;
  while ((1u << bits) < n) ++bits;
  return bits;
}

// The sets are stored from byte 255 down to byte 0.
bool ReadFollowerSets(BitInput& input, FollowerSets& sets) {
  for (int last = 255; last >= 0; --last) {
    uint32_t count = GetBits(input, kFollowerCountBits);
    if (count > kMaxFollowers) return false;
    sets.Count[last] = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) sets.Bytes[last][i] = static_cast<uint8_t>(GetBits(input, 8));
  }
  return !input.PastEnd;
}

enum class ReduceState { Literal, AfterDle, ExtraLength, Distance };

}  // namespace

uint16_t Unreduce(BitInput& input, OutputWindow& window, uint32_t size, int factor) {
  FollowerSets sets;
  if (!ReadFollowerSets(input, sets)) return kArchiveDamaged;
  const uint32_t lengthMask = 0xFFu >> factor;
  uint8_t last = 0;
  ReduceState state = ReduceState::Literal;
  uint32_t matchByte = 0;
  uint32_t length = 0;

  while (window.Produced < size) {
    uint32_t byte;
    uint32_t followers = sets.Count[last];
    if (followers == 0 || GetBits(input, 1) == 1) {
      byte = GetBits(input, 8);
    } else {
      uint32_t index = GetBits(input, IndexBits(followers));
      if (index >= followers) return kArchiveDamaged;
      byte = sets.Bytes[last][index];
    }
    if (input.PastEnd) return kArchiveDamaged;
    last = static_cast<uint8_t>(byte);

    switch (state) {
      case ReduceState::Literal:
        if (byte == kDle) {
          state = ReduceState::AfterDle;
        } else if (!PutByte(window, static_cast<uint8_t>(byte))) {
          return window.Output->Status;
        }
        break;
      case ReduceState::AfterDle:
        if (byte == 0) {
          if (!PutByte(window, kDle)) return window.Output->Status;
          state = ReduceState::Literal;
        } else {
          matchByte = byte;
          length = byte & lengthMask;
          state = length == lengthMask ? ReduceState::ExtraLength : ReduceState::Distance;
        }
        break;
      case ReduceState::ExtraLength:
        length += byte;
        state = ReduceState::Distance;
        break;
      case ReduceState::Distance: {
        uint32_t distance = ((matchByte >> (8 - factor)) << 8) + byte + 1;
        uint32_t total = length + kMinMatch;
        if (total > size - window.Produced) return kArchiveDamaged;
        if (!CopyMatch(window, distance, total)) return window.Output->Status;
        state = ReduceState::Literal;
        break;
      }
    }
  }
  return kArchiveOk;
}
