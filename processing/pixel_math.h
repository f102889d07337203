// Pixel arithmetic shared by the composition steps: the byte order of a
// 4-byte pixel, alpha as a fraction, and the one way a float becomes a byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/layers.h"
#include "core/picture_buffer.h"
#include "core/rounding.h"

inline constexpr uint8_t kOpaque = 255;

// alpha / 255 as a 32-bit float, looked up instead of divided per pixel.
inline constexpr std::array<float, 256> kAlphaFraction = [] {
  std::array<float, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<float>(v) / 255.0f;
  return table;
}();

// The nearest integer (halves to the even neighbour), limited to 0..255. A
// NaN gives 0, so no float outside the byte range is ever converted.
inline uint8_t NearestByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(RoundHalfEvenSmall(value));
}

// nearest(value x alpha / 255) in integers. value x alpha is never an odd
// multiple of 127.5, so there are no ties and adding 127 rounds exactly.
inline uint8_t ScaleByAlpha(uint32_t value, uint32_t alpha) {
  return static_cast<uint8_t>((value * alpha + 127) / 255);
}

// The byte of a pixel that a channel code names (red, green, blue, alpha).
inline uint32_t ChannelByte(ChannelCode channel) {
  switch (channel) {
    case ChannelCode::Red: return kRedByte;
    case ChannelCode::Green: return kGreenByte;
    case ChannelCode::Blue: return kBlueByte;
    case ChannelCode::Alpha: return kAlphaByte;
    case ChannelCode::All: break;
  }
  return kAlphaByte;
}

// Whether a picture of this width holds 1-byte palette indices rather than
// 4-byte pixels.
inline bool HoldsPaletteIndices(const PictureBuffer& picture, int32_t width) {
  return picture.BytesPerRow == static_cast<uint32_t>(width);
}

// A picture kept colour-mapped by "/NM" has 1-byte pixels; the steps that
// mix colours need 4-byte pixels and end the run here instead.
[[noreturn]] void NeedsTrueColour(std::string_view step);
