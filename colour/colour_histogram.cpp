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

// The exact colours' table (see ExactSlot) has twice the slots of the colours
// it may keep. Their total count stays below kHeavyBinCount (after each
// frame's halving), so every bin made from them does as well.
constexpr uint32_t kExactSlotBits = 15;
constexpr uint32_t kExactSlotMask = (1u << kExactSlotBits) - 1;
constexpr uint32_t kSlotUsed = 0x01000000;
static_assert(2 * kExactColourLimit <= (1u << kExactSlotBits));

void AddToBin(ColourHistogram& histogram, uint32_t pixel, uint32_t weight) {  // blue, green, red in the low three bytes
  const auto blue = static_cast<uint8_t>(pixel);
  const auto green = static_cast<uint8_t>(pixel >> 8);
  const auto red = static_cast<uint8_t>(pixel >> 16);
  constexpr uint32_t lowMask = kBinWidth - 1;
  HistogramBin& bin = histogram.Bins[HistogramBinOf(red, green, blue)];
  bin.Count += weight;
  bin.LowRed += (red & lowMask) * weight;
  bin.LowGreen += (green & lowMask) * weight;
  bin.LowBlue += (blue & lowMask) * weight;
  histogram.HeavyBinSeen = histogram.HeavyBinSeen || bin.Count >= kHeavyBinCount;
}

void DropExactColours(ColourHistogram& histogram) {
  histogram.Bins.assign(kHistogramBinCount, HistogramBin{});
  for (const ExactSlot& slot : histogram.ExactSlots)
    if (slot.Colour != 0) AddToBin(histogram, slot.Colour & ~kSlotUsed, slot.Count);
  std::vector<ExactSlot>().swap(histogram.ExactSlots);
  histogram.ExactDropped = true;
}

void AddColour(ColourHistogram& histogram, uint32_t pixel, uint32_t weight) {  // blue, green, red in the low three bytes
  if (histogram.ExactDropped) {
    AddToBin(histogram, pixel, weight);
    return;
  }
  ExactSlot* const slots = histogram.ExactSlots.data();
  const uint32_t key = pixel | kSlotUsed;
  uint32_t slot = (pixel * 0x9E3779B1u) >> (32 - kExactSlotBits);
  while (slots[slot].Colour != key) {
    if (slots[slot].Colour == 0) {
      if (histogram.ExactCount == kExactColourLimit) {
        DropExactColours(histogram);
        AddToBin(histogram, pixel, weight);
        return;
      }
      slots[slot].Colour = key;
      ++histogram.ExactCount;
      break;
    }
    slot = (slot + 1) & kExactSlotMask;
  }
  slots[slot].Count += weight;
  histogram.ExactTotal += weight;
  histogram.HeavyBinSeen = histogram.HeavyBinSeen || histogram.ExactTotal >= kHeavyBinCount;
}

void AddIndices(ColourHistogram& histogram, const PictureBuffer& picture, const MapArea& area, const InputColours& colours) {
  std::array<uint32_t, 256> counts{};
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* row = picture.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) ++counts[row[x]];
  }
  for (size_t index = 0; index < counts.size(); ++index) {
    if (counts[index] == 0) continue;
    const std::array<uint8_t, 4>& entry = colours[index];  // blue, green, red, alpha
    AddColour(histogram, uint32_t{entry[0]} | uint32_t{entry[1]} << 8 | uint32_t{entry[2]} << 16, counts[index]);
  }
}

// Runs of equal pixels within a row are added once.
void AddPixels(ColourHistogram& histogram, const PictureBuffer& picture, const MapArea& area) {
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
      if (runLength > 0) AddColour(histogram, runPixel, runLength);
      runPixel = value;
      runLength = 1;
    }
    if (runLength > 0) AddColour(histogram, runPixel, runLength);
  }
}

void HalveIfHeavy(ColourHistogram& histogram) {
  if (!histogram.HeavyBinSeen) return;
  histogram.HeavyBinSeen = false;
  for (HistogramBin& bin : histogram.Bins) {
    bin.Count >>= 1;
    bin.LowRed >>= 1;
    bin.LowGreen >>= 1;
    bin.LowBlue >>= 1;
  }
  // A colour seen stays, however light: its presence is what makes a run exact.
  histogram.ExactTotal = 0;
  for (ExactSlot& slot : histogram.ExactSlots) {
    if (slot.Colour == 0) continue;
    slot.Count = std::max(slot.Count >> 1, 1u);
    histogram.ExactTotal += slot.Count;
  }
}

WeightedColour ExactColourOf(const ExactSlot& slot) {
  const int64_t red = slot.Colour >> 16 & 0xFF;
  const int64_t green = slot.Colour >> 8 & 0xFF;
  const int64_t blue = slot.Colour & 0xFF;
  const int64_t count = slot.Count;
  return {HistogramBinOfPixel(slot.Colour), slot.Count, red * count, green * count, blue * count};
}

std::vector<WeightedColour> TakeExactColours(const ColourHistogram& histogram) {
  std::vector<ExactSlot> used;
  used.reserve(histogram.ExactCount);
  for (const ExactSlot& slot : histogram.ExactSlots)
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

std::vector<WeightedColour> BinsOfHistogram(const ColourHistogram& histogram) {
  std::vector<WeightedColour> colours;
  for (uint32_t index = 0; index < histogram.Bins.size(); ++index) {
    const HistogramBin& bin = histogram.Bins[index];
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

void AddFrameToHistogram(ColourHistogram& histogram, const ComposedFrame& frame) {
  const MapArea area = AreaToMap(frame.Picture, frame.Drawn, frame.ColourMapped ? 1 : kTrueColourBytes);
  if (area.IsEmpty()) return;
  if (!histogram.HoldsColours) histogram.ExactSlots.assign(size_t{1} << kExactSlotBits, ExactSlot{});
  if (frame.ColourMapped)
    AddIndices(histogram, frame.Picture, area, *frame.Colours);
  else
    AddPixels(histogram, frame.Picture, area);
  histogram.HoldsColours = true;
  HalveIfHeavy(histogram);
}

bool HistogramIsEmpty(const ColourHistogram& histogram) { return !histogram.HoldsColours; }

GatheredColours TakeGatheredColours(ColourHistogram& histogram) {
  GatheredColours gathered;
  gathered.ExactKept = histogram.HoldsColours && !histogram.ExactDropped;
  if (gathered.ExactKept) {
    gathered.Exact = TakeExactColours(histogram);
    gathered.Bins = BinsOfExactColours(gathered.Exact);
  } else {
    gathered.Bins = BinsOfHistogram(histogram);
  }
  ReleaseHistogram(histogram);
  return gathered;
}

void ReleaseHistogram(ColourHistogram& histogram) {
  std::vector<HistogramBin>().swap(histogram.Bins);
  std::vector<ExactSlot>().swap(histogram.ExactSlots);
  histogram.ExactCount = 0;
  histogram.ExactTotal = 0;
  histogram.ExactDropped = false;
  histogram.HoldsColours = false;
  histogram.HeavyBinSeen = false;
}
