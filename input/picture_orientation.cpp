#include "input/picture_orientation.h"

#include <cstring>

namespace {

constexpr uint32_t kPixelBytes = 4;

// Indexed by the orientation value; entry 0 is never used.
constexpr OrientationRule kRules[] = {
    {false, false, false},  //
    {false, false, false},  // 1 as stored
    {false, false, true},   // 2 mirrored
    {false, true, true},    // 3 turned half round
    {false, true, false},   // 4 flipped
    {true, false, false},   // 5 transposed
    {true, false, true},    // 6 turned clockwise
    {true, true, true},     // 7 transversed
    {true, true, false},    // 8 turned counter-clockwise
};

}  // namespace

OrientationRule RuleOf(Orientation orientation) { return kRules[static_cast<uint8_t>(orientation)]; }

PictureShape OrientedShape(Orientation orientation, int32_t width, int32_t height) {
  if (RuleOf(orientation).SwapsSides) return {height, width, false};
  return {width, height, false};
}

void MirrorRow(uint8_t* row, uint32_t width) {
  if (width < 2) return;
  uint8_t* left = row;
  uint8_t* right = row + (width - 1) * kPixelBytes;
  uint8_t pixel[kPixelBytes];
  for (; left < right; left += kPixelBytes, right -= kPixelBytes) {
    std::memcpy(pixel, left, kPixelBytes);
    std::memcpy(left, right, kPixelBytes);
    std::memcpy(right, pixel, kPixelBytes);
  }
}

// Stored column x is one shown row, to which the band gives `count`
// neighbouring pixels: a short run per row keeps the writes together.
void PlaceSwappedBand(const uint8_t* const* band, uint32_t count, uint32_t top, uint32_t width, uint32_t height,
                      OrientationRule rule, PictureBuffer& picture) {
  // Stored row top + i goes to shown column first + i * step.
  const int64_t first = rule.ReversesColumns ? int64_t{height} - 1 - top : top;
  const int64_t step = rule.ReversesColumns ? -1 : 1;
  for (uint32_t x = 0; x < width; ++x) {
    uint8_t* shown = picture.Rows[rule.ReversesRows ? width - 1 - x : x];
    const size_t from = size_t{x} * kPixelBytes;
    for (uint32_t i = 0; i < count; ++i)
      std::memcpy(shown + (first + step * i) * kPixelBytes, band[i] + from, kPixelBytes);
  }
}
