#include "colour/colour_histogram.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "colour/frame_mapping.h"
#include "input/reader_state.h"

namespace {

// After a frame whose bins reach this count, every bin is halved: a frame of
// at most 32767 x 32767 pixels then still fits the 32-bit counts, and three
// times a count (the most the low-bit sums can reach) fits as well.
constexpr uint32_t kHeavyBinCount = 1u << 28;

std::vector<HistogramBin> Histogram;  // kHistogramBinCount bins while it holds colours
bool HistogramHoldsColours = false;
bool HeavyBinSeen = false;  // a bin reached kHeavyBinCount during this frame

// The exact colours in an open hash table of twice the colours it may keep,
// so probes stay short; linear probing. A slot's colour is its blue, green,
// red with kSlotUsed set, or 0 while the slot is free. An exact colour's
// count never exceeds its bin's, so the bins' halving keeps it in range.
constexpr uint32_t kExactSlotBits = 16;
constexpr uint32_t kExactSlotMask = (1u << kExactSlotBits) - 1;
constexpr uint32_t kSlotUsed = 0x01000000;
static_assert(2 * kExactColourLimit <= (1u << kExactSlotBits));

struct ExactSlot {
  uint32_t Colour;
  uint32_t Count;
};

std::vector<ExactSlot> ExactSlots;  // made with the histogram; released when dropped
uint32_t ExactCount = 0;
bool ExactDropped = false;

void AddExactColour(uint32_t colour, uint32_t weight) {  // blue, green, red in the low three bytes
  if (ExactDropped) return;
  const uint32_t key = colour | kSlotUsed;
  uint32_t slot = (colour * 0x9E3779B1u) >> (32 - kExactSlotBits);
  while (ExactSlots[slot].Colour != 0) {
    if (ExactSlots[slot].Colour == key) {
      ExactSlots[slot].Count += weight;
      return;
    }
    slot = (slot + 1) & kExactSlotMask;
  }
  if (ExactCount == kExactColourLimit) {
    ExactDropped = true;
    std::vector<ExactSlot>().swap(ExactSlots);
    return;
  }
  ExactSlots[slot] = {key, weight};
  ++ExactCount;
}

void AddColourToBin(uint32_t pixel, uint32_t weight) {  // blue, green, red in the low three bytes
  AddExactColour(pixel, weight);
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

void AddIndices(const PictureBuffer& picture, const MapArea& area) {
  std::array<uint32_t, 256> counts{};
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* row = picture.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) ++counts[row[x]];
  }
  for (size_t index = 0; index < counts.size(); ++index) {
    if (counts[index] == 0) continue;
    const std::array<uint8_t, 4>& entry = InputPalette[index];  // blue, green, red, alpha
    AddColourToBin(uint32_t{entry[0]} | uint32_t{entry[1]} << 8 | uint32_t{entry[2]} << 16, counts[index]);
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
      if (runLength > 0) AddColourToBin(runPixel, runLength);
      runPixel = value;
      runLength = 1;
    }
    if (runLength > 0) AddColourToBin(runPixel, runLength);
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
  for (ExactSlot& slot : ExactSlots)
    if (slot.Colour != 0) slot.Count = std::max(slot.Count >> 1, 1u);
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

}  // namespace

void AddFrameToHistogram(const ComposedFrame& frame) {
  const MapArea area = AreaToMap(frame.Picture, frame.Drawn, frame.ColourMapped ? 1 : kTrueColourBytes);
  if (area.IsEmpty()) return;
  if (Histogram.empty()) {
    Histogram.assign(kHistogramBinCount, HistogramBin{});
    if (!ExactDropped) ExactSlots.assign(size_t{1} << kExactSlotBits, ExactSlot{});
  }
  if (frame.ColourMapped)
    AddIndices(frame.Picture, area);
  else
    AddPixels(frame.Picture, area);
  HistogramHoldsColours = true;
  HalveIfHeavy();
}

bool HistogramIsEmpty() { return !HistogramHoldsColours; }

GatheredColours TakeGatheredColours() {
  GatheredColours gathered;
  gathered.ExactKept = HistogramHoldsColours && !ExactDropped;
  if (gathered.ExactKept) gathered.Exact = TakeExactColours();
  std::vector<WeightedColour>& colours = gathered.Bins;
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
  ReleaseHistogram();
  return gathered;
}

void ReleaseHistogram() {
  std::vector<HistogramBin>().swap(Histogram);
  std::vector<ExactSlot>().swap(ExactSlots);
  ExactCount = 0;
  ExactDropped = false;
  HistogramHoldsColours = false;
  HeavyBinSeen = false;
}
