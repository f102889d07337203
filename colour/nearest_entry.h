// The exact nearest palette entry of a colour (least squared RGB distance,
// the lowest index among equals), found among a few candidates. Colour space
// is cut into cells of 16 values per axis and bins of 4: each cell and each
// bin keeps, once asked for, the entries that can be nearest to some point of
// its box. An entry whose least distance to the box exceeds the greatest
// distance of another entry to the box is never nearest inside it; every
// other entry stays a candidate, in index order.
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
  // Per bin (empty unless made for mapping), once asked for: the nearest
  // entry itself (below 256) when one entry is nearest in all of the bin,
  // else where its list lies with kSearchList set.
  std::vector<uint32_t> BinLists;
  std::vector<uint32_t> CellPool;  // candidates, see Candidate
  std::vector<uint32_t> BinPool;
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

// A candidate list: bit 31 set when it lies in CellPool, else in BinPool;
// bits 8 to 29 its offset there; bits 0 to 7 its length minus one. Bit 30
// marks a bin's list, which is never below 256.
inline constexpr uint32_t kListNotMade = 0xFFFFFFFF;
inline constexpr uint32_t kListInCellPool = 0x80000000;
inline constexpr uint32_t kSearchList = 0x40000000;
inline constexpr uint32_t kListOffsetMask = 0x3FFFFF;  // after the shift by 8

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
// Makes the list of a bin and gives its BinLists value.
uint32_t ListBinCandidates(NearestEntryTable& table, uint32_t bin);

// For tables started for mapping. A bin with one candidate costs one read;
// the others search their few candidates in index order.
inline uint8_t NearestEntryOfPixel(NearestEntryTable& table, uint32_t pixel) {  // see HistogramBinOfPixel
  const uint32_t bin = HistogramBinOfPixel(pixel);
  uint32_t list = table.BinLists[bin];
  if (list < 256) return static_cast<uint8_t>(list);
  if (list == kListNotMade) {
    list = ListBinCandidates(table, bin);
    if (list < 256) return static_cast<uint8_t>(list);
  }
  const uint32_t* candidate =
      ((list & kListInCellPool) ? table.CellPool.data() : table.BinPool.data()) + ((list >> 8) & kListOffsetMask);
  const uint32_t length = (list & 0xFF) + 1;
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
