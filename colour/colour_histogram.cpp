#include "colour/colour_histogram.h"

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

void AddColourToBin(uint32_t pixel, uint32_t weight) {  // blue, green, red in the low three bytes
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
}

}  // namespace

void AddFrameToHistogram(const ComposedFrame& frame) {
  const MapArea area = AreaToMap(frame.Picture, frame.Drawn, frame.ColourMapped ? 1 : kTrueColourBytes);
  if (area.IsEmpty()) return;
  if (Histogram.empty()) Histogram.assign(kHistogramBinCount, HistogramBin{});
  if (frame.ColourMapped)
    AddIndices(frame.Picture, area);
  else
    AddPixels(frame.Picture, area);
  HistogramHoldsColours = true;
  HalveIfHeavy();
}

bool HistogramIsEmpty() { return !HistogramHoldsColours; }

std::vector<WeightedColour> TakeHistogramColours() {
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
  ReleaseHistogram();
  return colours;
}

void ReleaseHistogram() {
  std::vector<HistogramBin>().swap(Histogram);
  HistogramHoldsColours = false;
  HeavyBinSeen = false;
}
