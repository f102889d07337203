// Shrinking is LZW with codes of 9 to 13 bits, lowest bit first. Code 256
// escapes: 256 then 1 makes codes one bit longer, 256 then 2 frees every
// string that is no other string's prefix. A new string goes into the lowest
// free code; it is the previous code's string plus the first byte of the
// current one.
#include <array>

#include "platform/archive/member_io.h"

namespace {

constexpr uint32_t kEscapeCode = 256;
constexpr uint32_t kFirstFreeCode = 257;
constexpr uint32_t kCodeCount = 8192;  // 13-bit codes at most
constexpr int kFirstCodeBits = 9;
constexpr int kLastCodeBits = 13;
constexpr uint32_t kLongerCodes = 1;
constexpr uint32_t kPartialClear = 2;
constexpr uint16_t kFreeCode = 0xFFFF;

struct ShrinkTable {
  std::array<uint16_t, kCodeCount> Prefix;  // kFreeCode for an unused code
  std::array<uint8_t, kCodeCount> Suffix;
  std::array<uint8_t, kCodeCount> HasChild;
  std::array<uint8_t, kCodeCount> Stack;    // a string, built from its end
};

void PartialClear(ShrinkTable& table) {
  table.HasChild.fill(0);
  for (uint32_t code = kFirstFreeCode; code < kCodeCount; ++code)
    if (table.Prefix[code] != kFreeCode && table.Prefix[code] >= kFirstFreeCode) table.HasChild[table.Prefix[code]] = 1;
  for (uint32_t code = kFirstFreeCode; code < kCodeCount; ++code)
    if (!table.HasChild[code]) table.Prefix[code] = kFreeCode;
}

// Writes the string of `code` at the end of Stack; returns where it starts,
// or kCodeCount when the chain is broken or loops.
uint32_t SpellCode(ShrinkTable& table, uint32_t code, uint32_t end) {
  uint32_t at = end;
  while (code >= kFirstFreeCode) {
    if (table.Prefix[code] == kFreeCode || at == 0) return kCodeCount;
    table.Stack[--at] = table.Suffix[code];
    code = table.Prefix[code];
  }
  if (code == kEscapeCode || at == 0) return kCodeCount;
  table.Stack[--at] = static_cast<uint8_t>(code);
  return at;
}

}  // namespace

uint16_t Unshrink(BitInput& input, OutputWindow& window, uint32_t size) {
  static ShrinkTable table;  // 40K: kept off the stack; one member at a time
  table.Prefix.fill(kFreeCode);
  int codeBits = kFirstCodeBits;
  uint32_t previous = kCodeCount;  // none yet
  uint32_t searchFrom = kFirstFreeCode;

  while (window.Produced < size) {
    uint32_t code = GetBits(input, codeBits);
    if (input.PastEnd) return kArchiveDamaged;
    if (code == kEscapeCode) {
      uint32_t action = GetBits(input, codeBits);
      if (action == kLongerCodes && codeBits < kLastCodeBits) ++codeBits;
      else if (action == kPartialClear) PartialClear(table), searchFrom = kFirstFreeCode;
      else return kArchiveDamaged;
      continue;
    }
    if (previous == kCodeCount) {
      if (code > 0xFF) return kArchiveDamaged;
      if (!PutByte(window, static_cast<uint8_t>(code))) return window.Output->Status;
      previous = code;
      continue;
    }

    uint32_t slot = searchFrom;
    while (slot < kCodeCount && table.Prefix[slot] != kFreeCode) ++slot;
    searchFrom = slot;

    uint32_t end = kCodeCount - 1;  // one place left for the repeated first byte
    uint32_t start;
    if (code >= kFirstFreeCode && table.Prefix[code] == kFreeCode) {
      // The code being defined right now: the previous string plus its own
      // first byte.
      if (code != slot) return kArchiveDamaged;
      start = SpellCode(table, previous, end);
      if (start == kCodeCount) return kArchiveDamaged;
      table.Stack[end++] = table.Stack[start];
    } else {
      start = SpellCode(table, code, end);
      if (start == kCodeCount) return kArchiveDamaged;
    }
    if (slot < kCodeCount) {  // a full table takes no new strings until a clear
      table.Prefix[slot] = static_cast<uint16_t>(previous);
      table.Suffix[slot] = table.Stack[start];
    }

    if (end - start > size - window.Produced) return kArchiveDamaged;
    for (uint32_t i = start; i < end; ++i)
      if (!PutByte(window, table.Stack[i])) return window.Output->Status;
    previous = code;
  }
  return kArchiveOk;
}
