// The weighted histogram of a run's scanned colours that the refined palette
// ("/HQ") is fitted to. Colours are gathered in bins of 6 bits per component;
// each bin keeps its pixel count and the sums of the two low bits of each
// component, so the exact mean colour of every bin is known. While a run has
// few distinct colours, they are counted exactly instead (and the bins made
// from them), so a run of few colours can be given exactly its colours.
#pragma once

#include <cstdint>
#include <vector>

#include "core/frame_source.h"

inline constexpr uint32_t kHistogramBits = 6;                        // per component
inline constexpr uint32_t kHistogramBinCount = 1u << (3 * kHistogramBits);
inline constexpr uint32_t kBinShift = 8 - kHistogramBits;            // low bits left out of a bin number
inline constexpr uint32_t kBinWidth = 1u << kBinShift;               // component values per bin and axis

// The bin of a colour: red in the top six bits, blue in the bottom six.
inline uint32_t HistogramBinOf(uint8_t red, uint8_t green, uint8_t blue) {
  return (uint32_t{red} >> kBinShift) << (2 * kHistogramBits) | (uint32_t{green} >> kBinShift) << kHistogramBits |
         (uint32_t{blue} >> kBinShift);
}

// The same bin from a 4-byte pixel read as a little-endian word: blue in
// bits 0-7, green 8-15, red 16-23; the alpha byte is ignored.
inline uint32_t HistogramBinOfPixel(uint32_t pixel) {
  static_assert(kHistogramBits == 6, "the masks below take six bits of each component");
  return (pixel >> 6 & 0x3F000u) | (pixel >> 4 & 0xFC0u) | (pixel >> 2 & 0x3Fu);
}

struct HistogramBin {
  uint32_t Count;
  uint32_t LowRed;  // sum over the bin's pixels of the component's low bits
  uint32_t LowGreen;
  uint32_t LowBlue;
};

// One gathered colour: a non-empty bin with its count and the sums of its
// full component values.
struct WeightedColour {
  uint32_t Bin;
  uint32_t Count;
  int64_t SumRed;
  int64_t SumGreen;
  int64_t SumBlue;
};

// The exact colours are kept while there are at most this many; with one
// more they go into the bins and are dropped for the rest of the gathering.
inline constexpr uint32_t kExactColourLimit = 16384;

// What a run gathered, each list in bin order.
struct GatheredColours {
  std::vector<WeightedColour> Bins;   // the non-empty bins
  std::vector<WeightedColour> Exact;  // one per exact colour, by red, green, blue within a bin
  bool ExactKept = false;             // false when the exact colours were dropped
};

// While there are few colours only the exact colours are counted, and the
// bins are made from them when taken; with one colour too many the exact
// colours are poured into the bins and dropped, and the bins go on.
//
// The exact colours sit in an open hash table of twice the colours it may
// keep, so probes stay short; linear probing. A slot's colour is its blue,
// green, red with a used mark, or 0 while the slot is free.
struct ExactSlot {
  uint32_t Colour;
  uint32_t Count;
};

// The colours one run gathers; part of its ColourRun (colour_run.h).
struct ColourHistogram {
  std::vector<HistogramBin> Bins;     // kHistogramBinCount bins once the exact colours are dropped
  bool HoldsColours = false;
  bool HeavyBinSeen = false;          // a bin (or the exact colours' total) grew heavy during this frame
  std::vector<ExactSlot> ExactSlots;  // made on first use; released when dropped
  uint32_t ExactCount = 0;
  uint64_t ExactTotal = 0;
  bool ExactDropped = false;
};

// Adds the drawn rectangle of a composed frame: indices into its Colours when it
// is colour-mapped, else 4-byte pixels. The histogram is made on first use.
void AddFrameToHistogram(ColourHistogram& histogram, const ComposedFrame& frame);
bool HistogramIsEmpty(const ColourHistogram& histogram);
// The gathered colours; the histogram is released and starts empty again.
GatheredColours TakeGatheredColours(ColourHistogram& histogram);
void ReleaseHistogram(ColourHistogram& histogram);
