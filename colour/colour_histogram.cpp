#include "colour/colour_histogram.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "colour/frame_mapping.h"

namespace {

// After a frame whose bins reach this count, every bin is halved: a frame of
// at most 32767 x 32767 pixels then still fits the 32-bit counts, and three
// times a count (the most the low-bit sums can reach) fits as well.
constexpr uint32_t kHeavyBinCount = 1u << 28;

// While there are few colours only the exact colours are counted, and the
// bins are made from them when taken; with one colour too many the exact
// colours are poured into the bins and dropped, and the bins go on.
std::vector<HistogramBin> Histogram;  // kHistogramBinCount bins once the exact colours are dropped
bool HistogramHoldsColours = false;
bool HeavyBinSeen = false;  // a bin (or the exact colours' total) reached kHeavyBinCount during this frame

// The exact colours in an open hash table of twice the colours it may keep,
// so probes stay short; linear probing. A slot's colour is its blue, green,
// red with kSlotUsed set, or 0 while the slot is free. Their total count
// stays below kHeavyBinCount (after each frame's halving), so every bin made
// from them does as well.
constexpr uint32_t kExactSlotBits = 15;
constexpr uint32_t kExactSlotMask = (1u << kExactSlotBits) - 1;
constexpr uint32_t kSlotUsed = 0x01000000;
static_assert(2 * kExactColourLimit <= (1u << kExactSlotBits));

struct ExactSlot {
  uint32_t Colour;
  uint32_t Count;
};

std::vector<ExactSlot> ExactSlots;  // made on first use; released when dropped
uint32_t ExactCount = 0;
uint64_t ExactTotal = 0;
bool ExactDropped = false;

void AddToBin(uint32_t pixel, uint32_t weight) {  // blue, green, red in the low three bytes
  const auto blue = static_cast<uint8_t>(pixel);
  const auto green = static_cast<uint8_t>(pixel >> 8);
  const auto red = static_cast<uint8_t>(pixel >> 16);
  constexpr uint32_t lowMask = kBinWidth - 1;
  HistogramBin& bin = Histogram[HistogramBinOf(red, green, blue)];
  bin.Count += weight;
  bin.LowRed += (red & lowMask) * weight;
  bin.LowGreen += (green & lowMask) * weight;
  bin.LowBlue += (blue & lowMask) * weight;
  HeavyBinSeen = HeavyBinSeen || bin.Count >= kHeavyBinCount;
}

void DropExactColours() {
  Histogram.assign(kHistogramBinCount, HistogramBin{});
  for (const ExactSlot& slot : ExactSlots)
    if (slot.Colour != 0) AddToBin(slot.Colour & ~kSlotUsed, slot.Count);
  std::vector<ExactSlot>().swap(ExactSlots);
  ExactDropped = true;
}

void AddColour(uint32_t pixel, uint32_t weight) {  // blue, green, red in the low three bytes
  if (ExactDropped) {
    AddToBin(pixel, weight);
    return;
  }
  const uint32_t key = pixel | kSlotUsed;
  uint32_t slot = (pixel * 0x9E3779B1u) >> (32 - kExactSlotBits);
  while (ExactSlots[slot].Colour != key) {
    if (ExactSlots[slot].Colour == 0) {
      if (ExactCount == kExactColourLimit) {
        DropExactColours();
        AddToBin(pixel, weight);
        return;
      }
      ExactSlots[slot].Colour = key;
      ++ExactCount;
      break;
    }
    slot = (slot + 1) & kExactSlotMask;
  }
  ExactSlots[slot].Count += weight;
  ExactTotal += weight;
  HeavyBinSeen = HeavyBinSeen || ExactTotal >= kHeavyBinCount;
}

void AddIndices(const PictureBuffer& picture, const MapArea& area, const InputColours& colours) {
  std::array<uint32_t, 256> counts{};
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* row = picture.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) ++counts[row[x]];
  }
  for (size_t index = 0; index < counts.size(); ++index) {
    if (counts[index] == 0) continue;
    const std::array<uint8_t, 4>& entry = colours[index];  // blue, green, red, alpha
    AddColour(uint32_t{entry[0]} | uint32_t{entry[1]} << 8 | uint32_t{entry[2]} << 16, counts[index]);
  }
}

// Runs of equal pixels within a row are added once.
void AddPixels(const PictureBuffer& picture, const MapArea& area) {
  constexpr uint32_t rgbMask = 0x00FFFFFF;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = picture.Rows[y] + kTrueColourBytes * area.Left;
    uint32_t runPixel = 0;
    uint32_t runLength = 0;
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += kTrueColourBytes) {
      uint32_t value;
      std::memcpy(&value, pixel, sizeof value);
      value &= rgbMask;
      if (runLength > 0 && value == runPixel) {
        ++runLength;
        continue;
      }
      if (runLength > 0) AddColour(runPixel, runLength);
      runPixel = value;
      runLength = 1;
    }
    if (runLength > 0) AddColour(runPixel, runLength);
  }
}

void HalveIfHeavy() {
  if (!HeavyBinSeen) return;
  HeavyBinSeen = false;
  for (HistogramBin& bin : Histogram) {
    bin.Count >>= 1;
    bin.LowRed >>= 1;
    bin.LowGreen >>= 1;
    bin.LowBlue >>= 1;
  }
  // A colour seen stays, however light: its presence is what makes a run exact.
  ExactTotal = 0;
  for (ExactSlot& slot : ExactSlots) {
    if (slot.Colour == 0) continue;
    slot.Count = std::max(slot.Count >> 1, 1u);
    ExactTotal += slot.Count;
  }
}

WeightedColour ExactColourOf(const ExactSlot& slot) {
  const int64_t red = slot.Colour >> 16 & 0xFF;
  const int64_t green = slot.Colour >> 8 & 0xFF;
  const int64_t blue = slot.Colour & 0xFF;
  const int64_t count = slot.Count;
  return {HistogramBinOfPixel(slot.Colour), slot.Count, red * count, green * count, blue * count};
}

std::vector<WeightedColour> TakeExactColours() {
  std::vector<ExactSlot> used;
  used.reserve(ExactCount);
  for (const ExactSlot& slot : ExactSlots)
    if (slot.Colour != 0) used.push_back(slot);
  // Red, green, blue from the top bits down: bin order, then colour order in a bin.
  const auto key = [](const ExactSlot& slot) {
    const uint32_t c = slot.Colour;
    return HistogramBinOfPixel(c) << 6 | (c >> 16 & 3) << 4 | (c >> 8 & 3) << 2 | (c & 3);
  };
  std::sort(used.begin(), used.end(), [&key](const ExactSlot& a, const ExactSlot& b) { return key(a) < key(b); });
  std::vector<WeightedColour> colours;
  colours.reserve(used.size());
  for (const ExactSlot& slot : used) colours.push_back(ExactColourOf(slot));
  return colours;
}

// The bins of the exact colours, which come in bin order.
std::vector<WeightedColour> BinsOfExactColours(const std::vector<WeightedColour>& exact) {
  std::vector<WeightedColour> bins;
  for (const WeightedColour& colour : exact) {
    if (bins.empty() || bins.back().Bin != colour.Bin) {
      bins.push_back(colour);
      continue;
    }
    WeightedColour& bin = bins.back();
    bin.Count += colour.Count;
    bin.SumRed += colour.SumRed;
    bin.SumGreen += colour.SumGreen;
    bin.SumBlue += colour.SumBlue;
  }
  return bins;
}

std::vector<WeightedColour> BinsOfHistogram() {
  std::vector<WeightedColour> colours;
  for (uint32_t index = 0; index < Histogram.size(); ++index) {
    const HistogramBin& bin = Histogram[index];
    if (bin.Count == 0) continue;
    // The bin's corner times its count, plus the low bits' sums.
    const int64_t red = (index >> (2 * kHistogramBits)) << kBinShift;
    const int64_t green = ((index >> kHistogramBits) & ((1u << kHistogramBits) - 1)) << kBinShift;
    const int64_t blue = (index & ((1u << kHistogramBits) - 1)) << kBinShift;
    colours.push_back({index, bin.Count, red * bin.Count + bin.LowRed, green * bin.Count + bin.LowGreen,
                       blue * bin.Count + bin.LowBlue});
  }
  return colours;
}

}  // namespace

void AddFrameToHistogram(const ComposedFrame& frame) {
  const MapArea area = AreaToMap(frame.Picture, frame.Drawn, frame.ColourMapped ? 1 : kTrueColourBytes);
  if (area.IsEmpty()) return;
  if (!HistogramHoldsColours) ExactSlots.assign(size_t{1} << kExactSlotBits, ExactSlot{});
  if (frame.ColourMapped)
    AddIndices(frame.Picture, area, *frame.Colours);
  else
    AddPixels(frame.Picture, area);
  HistogramHoldsColours = true;
  HalveIfHeavy();
}

bool HistogramIsEmpty() { return !HistogramHoldsColours; }

GatheredColours TakeGatheredColours() {
  GatheredColours gathered;
  gathered.ExactKept = HistogramHoldsColours && !ExactDropped;
  if (gathered.ExactKept) {
    gathered.Exact = TakeExactColours();
    gathered.Bins = BinsOfExactColours(gathered.Exact);
  } else {
    gathered.Bins = BinsOfHistogram();
  }
  ReleaseHistogram();
  return gathered;
}

void ReleaseHistogram() {
  std::vector<HistogramBin>().swap(Histogram);
  std::vector<ExactSlot>().swap(ExactSlots);
  ExactCount = 0;
  ExactTotal = 0;
  ExactDropped = false;
  HistogramHoldsColours = false;
  HeavyBinSeen = false;
}
