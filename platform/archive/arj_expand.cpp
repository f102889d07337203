// ARJ methods 1 to 3: LZ77 with static Huffman codes, sent in blocks. A
// block starts with its symbol count (16 bits, 0 meaning 65536) and three
// code tables:
//   - the length code (19 symbols): a 5-bit count n, then n bit lengths, each
//     3 bits, where 7 goes on with one more for every further 1 bit up to a
//     0; after the third a 2-bit run of zero lengths follows;
//   - the symbol code (510 symbols): a 9-bit count n, then n bit lengths sent
//     in the length code, where 0 means one zero length, 1 a run of 3 to 18
//     (4 more bits), 2 a run of 20 to 531 (9 more bits), and k > 2 the
//     length k - 2;
//   - the position code (17 symbols), sent like the length code without the
//     zero run.
// A count of 0 sends one symbol (in as many bits as the count) whose code
// takes no bits at all. Codes are the canonical ones of their lengths, most
// significant bit first. Symbols 0-255 are literals, 256 + k a match of
// k + 3 bytes, whose position symbol p gives the distance - 1: 0 for p = 0,
// else 2^(p-1) plus p - 1 more bits.
#include <array>

#include "platform/archive/arj_expand.h"

namespace {

constexpr int kMaxCodeBits = 16;
constexpr uint32_t kSymbolCodes = 510;
constexpr uint32_t kLengthCodes = 19;
constexpr uint32_t kPositionCodes = 17;
constexpr int kSymbolCountBits = 9;
constexpr int kSmallCountBits = 5;
constexpr uint32_t kZeroRunAfter = 3;  // the length code's zero run follows its third length
constexpr int kSymbolTableBits = 12;
constexpr int kSmallTableBits = 8;
constexpr uint32_t kLiterals = 256;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kLongestBlock = 65536;

enum class EntryKind : uint8_t { Invalid, Direct, Long };

struct TableEntry {
  uint16_t Symbol = 0;
  uint8_t Length = 0;
  EntryKind Kind = EntryKind::Invalid;
};

// A lookup on the first TableBits bits; longer codes are found by length
// from the canonical code's limits.
struct HuffmanTable {
  int TableBits = 0;
  std::array<TableEntry, 1u << kSymbolTableBits> Entries{};
  std::array<uint32_t, kMaxCodeBits + 2> Start{};  // first code of each length, 16 bits left-aligned
  std::array<uint16_t, kMaxCodeBits + 2> Offset{}; // index in Sorted of each length's first symbol
  std::array<uint16_t, kSymbolCodes> Sorted{};     // symbols by length, then by value
};

void MakeSingle(HuffmanTable& table, int tableBits, uint16_t symbol) {
  table.TableBits = tableBits;
  table.Entries.fill({symbol, 0, EntryKind::Direct});
}

// False for lengths that give more codes than there is room for. Codes left
// unused by incomplete lengths decode as damage.
bool MakeTable(HuffmanTable& table, int tableBits, const uint8_t* lengths, uint32_t symbols) {
  table.TableBits = tableBits;
  std::array<uint32_t, kMaxCodeBits + 1> count{};
  for (uint32_t s = 0; s < symbols; ++s) ++count[lengths[s]];
  count[0] = 0;
  uint32_t code = 0;
  uint16_t offset = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    table.Start[bits] = code;
    table.Offset[bits] = offset;
    code += count[bits] << (kMaxCodeBits - bits);
    offset = static_cast<uint16_t>(offset + count[bits]);
  }
  if (code > (1u << kMaxCodeBits)) return false;
  table.Start[kMaxCodeBits + 1] = code;

  const size_t entries = size_t{1} << tableBits;
  std::fill_n(table.Entries.begin(), entries, TableEntry{});
  std::array<uint32_t, kMaxCodeBits + 1> next{};
  std::array<uint16_t, kMaxCodeBits + 1> placed{};
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) next[bits] = table.Start[bits];
  for (uint32_t s = 0; s < symbols; ++s) {
    const int bits = lengths[s];
    if (bits == 0) continue;
    const uint32_t first = next[bits];
    next[bits] += 1u << (kMaxCodeBits - bits);
    table.Sorted[table.Offset[bits] + placed[bits]++] = static_cast<uint16_t>(s);
    const uint32_t index = first >> (kMaxCodeBits - tableBits);
    if (bits <= tableBits) {
      const uint32_t span = 1u << (tableBits - bits);
      for (uint32_t k = 0; k < span; ++k) table.Entries[index + k] = {static_cast<uint16_t>(s), static_cast<uint8_t>(bits), EntryKind::Direct};
    } else {
      table.Entries[index] = {0, 0, EntryKind::Long};
    }
  }
  return true;
}

// -1 for a code the table does not hold.
inline int Decode(MsbBitInput& input, const HuffmanTable& table) {
  const TableEntry entry = table.Entries[PeekMsbBits(input, table.TableBits)];
  if (entry.Kind == EntryKind::Direct) {
    DropMsbBits(input, entry.Length);
    return entry.Symbol;
  }
  if (entry.Kind == EntryKind::Invalid) return -1;
  const uint32_t code = PeekMsbBits(input, kMaxCodeBits);
  for (int bits = table.TableBits + 1; bits <= kMaxCodeBits; ++bits) {
    if (code < table.Start[bits + 1]) {
      DropMsbBits(input, bits);
      return table.Sorted[table.Offset[bits] + ((code - table.Start[bits]) >> (kMaxCodeBits - bits))];
    }
  }
  return -1;
}

// The length code, or the position code (no zero run).
bool ReadSmallCode(MsbBitInput& input, HuffmanTable& table, uint32_t symbols, uint32_t zeroRunAfter) {
  const uint32_t sent = GetMsbBits(input, kSmallCountBits);
  if (sent == 0) {
    const uint32_t only = GetMsbBits(input, kSmallCountBits);
    if (only >= symbols) return false;
    MakeSingle(table, kSmallTableBits, static_cast<uint16_t>(only));
    return true;
  }
  if (sent > symbols) return false;
  std::array<uint8_t, kLengthCodes> lengths{};
  uint32_t i = 0;
  while (i < sent) {
    const uint32_t peeked = PeekMsbBits(input, kMaxCodeBits);
    uint32_t length = peeked >> (kMaxCodeBits - 3);
    if (length == 7) {
      for (uint32_t mask = 1u << (kMaxCodeBits - 4); mask != 0 && (peeked & mask) != 0; mask >>= 1) ++length;
      if (length > kMaxCodeBits) return false;
    }
    DropMsbBits(input, length < 7 ? 3 : static_cast<int>(length) - 3);
    lengths[i++] = static_cast<uint8_t>(length);
    if (i == zeroRunAfter) {
      const uint32_t zeros = GetMsbBits(input, 2);
      if (zeros > symbols - i) return false;
      i += zeros;  // lengths are 0 already
    }
  }
  return MakeTable(table, kSmallTableBits, lengths.data(), symbols);
}

bool ReadSymbolCode(MsbBitInput& input, const HuffmanTable& lengthCode, HuffmanTable& table) {
  const uint32_t sent = GetMsbBits(input, kSymbolCountBits);
  if (sent == 0) {
    const uint32_t only = GetMsbBits(input, kSymbolCountBits);
    if (only >= kSymbolCodes) return false;
    MakeSingle(table, kSymbolTableBits, static_cast<uint16_t>(only));
    return true;
  }
  if (sent > kSymbolCodes) return false;
  std::array<uint8_t, kSymbolCodes> lengths{};
  uint32_t i = 0;
  while (i < sent) {
    const int code = Decode(input, lengthCode);
    if (code < 0) return false;
    if (code > 2) {
      lengths[i++] = static_cast<uint8_t>(code - 2);
      continue;
    }
    uint32_t zeros = 1;
    if (code == 1) zeros = GetMsbBits(input, 4) + 3;
    if (code == 2) zeros = GetMsbBits(input, kSymbolCountBits) + 20;
    if (zeros > kSymbolCodes - i) return false;
    i += zeros;
  }
  return MakeTable(table, kSymbolTableBits, lengths.data(), kSymbolCodes);
}

struct BlockCodes {
  HuffmanTable Lengths;
  HuffmanTable Symbols;
  HuffmanTable Positions;
};

}  // namespace

void RefillMsbBitInput(MsbBitInput& input) {
  input.Fill = ReadMemberInput(*input.Source, input.Block, sizeof input.Block);
  input.At = 0;
}

uint16_t ArjExpand(MsbBitInput& input, OutputWindow& window, uint32_t size) {
  static BlockCodes codes;  // too large for the stack of a fuzzing thread
  uint32_t blockLeft = 0;
  while (window.Produced < size) {
    if (blockLeft == 0) {
      blockLeft = GetMsbBits(input, 16);
      if (blockLeft == 0) blockLeft = kLongestBlock;
      if (!ReadSmallCode(input, codes.Lengths, kLengthCodes, kZeroRunAfter) ||
          !ReadSymbolCode(input, codes.Lengths, codes.Symbols) ||
          !ReadSmallCode(input, codes.Positions, kPositionCodes, kPositionCodes + 1))
        return kArchiveDamaged;
    }
    --blockLeft;
    const int symbol = Decode(input, codes.Symbols);
    if (symbol < 0 || MsbPastEnd(input)) return kArchiveDamaged;
    if (static_cast<uint32_t>(symbol) < kLiterals) {
      if (!PutByte(window, static_cast<uint8_t>(symbol))) return window.Output->Status;
      continue;
    }
    const uint32_t length = static_cast<uint32_t>(symbol) - kLiterals + kMinMatch;
    const int position = Decode(input, codes.Positions);
    if (position < 0) return kArchiveDamaged;
    uint32_t distance = 1;
    if (position > 0) distance += (1u << (position - 1)) + GetMsbBits(input, position - 1);
    if (MsbPastEnd(input) || distance > window.Produced || distance > kArjWindowBytes ||
        length > size - window.Produced)
      return kArchiveDamaged;
    if (!CopyMatch(window, distance, length)) return window.Output->Status;
  }
  return kArchiveOk;
}
