// The exact nearest palette entry of a colour (least squared RGB distance,
// the lowest index among equals), found among a few candidates. Colour space
// is cut into cells of 16 values per axis and bins of 4: each cell keeps,
// once asked for, the entries that can be nearest to some point of its box.
// An entry whose least distance to the box exceeds the greatest distance of
// another entry to the box is never nearest inside it; every other entry
// stays a candidate, in index order. For mapping, each bin keeps, once asked
// for, its answer: the one entry nearest in all of it, or else the answers
// of its 64 colours.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "colour/colour_histogram.h"

inline constexpr uint32_t kCellBits = 4;  // per component
inline constexpr uint32_t kCellCount = 1u << (3 * kCellBits);

struct NearestEntryTable {
  std::array<std::array<uint8_t, 3>, 256> Entries{};  // red, green, blue
  int32_t EntryCount = 0;
  // True where an earlier entry has the same colour: that one always wins.
  std::array<bool, 256> Repeated{};
  // Per cell: where its candidate list lies (kListNotMade until asked for).
  std::vector<uint32_t> CellLists;
  std::vector<uint32_t> CellPool;  // candidates, see Candidate
  // Per bin (empty unless made for mapping), once asked for: the entry
  // itself (below 256) when one entry is nearest in all of the bin; else
  // kAnswerBlock and where the bin's 64 answers lie in AnswerPool; else,
  // once the pool is full, its cell's list with kSearchCell set.
  std::vector<uint32_t> BinLists;
  std::vector<uint8_t> AnswerPool;  // blocks of 64, by BinColourOfPixel
  std::vector<uint32_t> Scratch;    // a bin's candidates while its answers are made
};

// A candidate as the lists hold it: the entry's index in bits 0 to 7 and its
// red, green, blue in the bytes above, so a search reads one word per entry.
inline uint32_t Candidate(uint8_t index, const std::array<uint8_t, 3>& entry) {
  return uint32_t{index} | uint32_t{entry[0]} << 8 | uint32_t{entry[1]} << 16 | uint32_t{entry[2]} << 24;
}
inline uint8_t CandidateIndex(uint32_t candidate) { return static_cast<uint8_t>(candidate); }
inline int32_t CandidateRed(uint32_t candidate) { return static_cast<int32_t>((candidate >> 8) & 0xFF); }
inline int32_t CandidateGreen(uint32_t candidate) { return static_cast<int32_t>((candidate >> 16) & 0xFF); }
inline int32_t CandidateBlue(uint32_t candidate) { return static_cast<int32_t>(candidate >> 24); }

// A candidate list: bits 8 to 30 its offset in its pool; bits 0 to 7 its
// length minus one.
inline constexpr uint32_t kListNotMade = 0xFFFFFFFF;
inline constexpr uint32_t kAnswerBlock = 0x40000000;
inline constexpr uint32_t kSearchCell = 0x80000000;

// A colour's place among the 64 of its bin: the two low bits of red, green
// and blue, red highest.
inline uint32_t BinColourOfPixel(uint32_t pixel) {  // see HistogramBinOfPixel
  static_assert(kHistogramBits == 6, "two low bits per component are left out of a bin");
  return (pixel >> 12 & 0x30u) | (pixel >> 6 & 0xCu) | (pixel & 0x3u);
}

// Takes the first `count` palette entries (at least one). Bin lists are
// made only `forMapping`, where one table serves many pixels.
void StartNearestTable(NearestEntryTable& table, std::span<const std::array<uint8_t, 3>> entries, bool forMapping);
void ReleaseNearestTable(NearestEntryTable& table);

inline uint32_t CellOfBin(uint32_t bin) {
  constexpr uint32_t drop = kHistogramBits - kCellBits;
  constexpr uint32_t mask = (1u << kCellBits) - 1;
  return (bin >> (2 * kHistogramBits + drop)) << (2 * kCellBits) |
         ((bin >> (kHistogramBits + drop)) & mask) << kCellBits | ((bin >> drop) & mask);
}

// The candidates of every point of a cell.
std::span<const uint32_t> CellCandidates(NearestEntryTable& table, uint32_t cell);
// Makes the answer of a bin and gives its BinLists value.
uint32_t MakeBinAnswer(NearestEntryTable& table, uint32_t bin);

// For tables started for mapping: mostly one read, or two.
inline uint8_t NearestEntryOfPixel(NearestEntryTable& table, uint32_t pixel) {  // see HistogramBinOfPixel
  const uint32_t bin = HistogramBinOfPixel(pixel);
  uint32_t answer = table.BinLists[bin];
  if (answer < 256) return static_cast<uint8_t>(answer);
  if (answer == kListNotMade) {
    answer = MakeBinAnswer(table, bin);
    if (answer < 256) return static_cast<uint8_t>(answer);
  }
  if (answer & kAnswerBlock) return table.AnswerPool[(answer & ~kAnswerBlock) + BinColourOfPixel(pixel)];
  // The pool is full: the cell's candidates are searched, in index order.
  const uint32_t* candidate = table.CellPool.data() + ((answer & ~kSearchCell) >> 8);
  const uint32_t length = (answer & 0xFF) + 1;
  const auto red = static_cast<int32_t>(pixel >> 16 & 0xFF);
  const auto green = static_cast<int32_t>(pixel >> 8 & 0xFF);
  const auto blue = static_cast<int32_t>(pixel & 0xFF);
  uint32_t best = candidate[0];
  int32_t bestDistance = 0x7FFFFFFF;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t c = candidate[i];
    const int32_t dr = red - CandidateRed(c);
    const int32_t dg = green - CandidateGreen(c);
    const int32_t db = blue - CandidateBlue(c);
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = c;
    }
  }
  return CandidateIndex(best);
}

inline uint8_t NearestEntry(NearestEntryTable& table, uint8_t red, uint8_t green, uint8_t blue) {
  return NearestEntryOfPixel(table, uint32_t{blue} | uint32_t{green} << 8 | uint32_t{red} << 16);
}
