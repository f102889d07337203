/*
 * Turns pixels with arbitrary channel masks into blue, green, red, alpha bytes. CheckBmpMasks has
 * to accept the masks first, since MakeMaskedChannels takes each one to be a single run of bits.
 * The tables it builds once are then used by ExpandMaskedRow for each row, leaving only a shift, a
 * mask and a lookup per channel.
 */
#include "input/bmp_masks.h"

#include <bit>
#include <cstdio>

#include "core/fatal_error.h"

namespace {

constexpr uint32_t kWidestScaledBits = 8;
constexpr uint8_t kOpaque = 255;

std::string Hex(uint32_t mask) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", mask);
  return text;
}

void CheckMask(const std::string& fileName, const char* channel, uint32_t mask, uint32_t bitsPerPixel) {
  // Also guards the shift below: countr_zero of 0 is 32, too far to shift a 32-bit value.
  if (mask == 0) FatalError(fileName + ": the " + channel + " mask is empty.");
  const uint32_t value = mask >> std::countr_zero(mask);
  // A single run shifted down is all ones, so adding 1 clears every bit of it. 7E0 becomes 3F, and
  // 3F & 40 is 0; 500 becomes 5, and 5 & 6 is 4, so it is refused.
  if ((value & (value + 1)) != 0) {
    FatalError(fileName + ": the " + channel + " mask " + Hex(mask) + " is not one run of bits.");
  }
  // The test for 32 avoids an undefined shift by the full width, and a 32-bit mask always fits
  // there.
  if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) {
    FatalError(fileName + ": the " + channel + " mask " + Hex(mask) + " does not fit in " +
               std::to_string(bitsPerPixel) + " bits per pixel.");
  }
}

// A channel of n bits gives v x 255 / (2^n - 1), truncated: 0 and the
// largest value become 0 and 255, as common readers scale 5- and 6-bit
// channels. Of a channel wider than 8 bits only the top 8 bits are used
// (then 255 / 255 is 1), which is within 1 of the same rule.
MaskedChannel ChannelOf(uint32_t mask) {
  MaskedChannel channel;
  if (mask == 0) {
    channel.Scale[0] = kOpaque;  // no alpha bits: every pixel takes entry 0
    return channel;
  }
  const uint32_t bits = static_cast<uint32_t>(std::popcount(mask));
  const uint32_t used = bits < kWidestScaledBits ? bits : kWidestScaledBits;
  // Skips the low bits of a wide channel: the 10-bit mask 3FF00000 starts at bit 20 and uses 8
  // bits, so Shift is 22.
  channel.Shift = static_cast<uint32_t>(std::countr_zero(mask)) + (bits - used);
  // At most 255, so a masked value cannot index past the 256 entries of Scale.
  channel.Mask = (1u << used) - 1;
  for (uint32_t value = 0; value <= channel.Mask; ++value) {
    // For 5 bits Mask is 31, and value 16 gives 4080 / 31, truncated to 131.
    channel.Scale[value] = static_cast<uint8_t>(value * 255 / channel.Mask);
  }
  return channel;
}

// The byte count is a template argument so that the tests for the third and fourth byte are
// settled at compile time, not per pixel.
template <uint32_t kStoredBytes>
void ExpandRow(const uint8_t* stored, uint32_t pixels, const MaskedChannels& c, uint8_t* target) {
  for (uint32_t x = 0; x < pixels; ++x, stored += kStoredBytes, target += 4) {
    uint32_t pixel = stored[0] | (uint32_t{stored[1]} << 8);
    if constexpr (kStoredBytes >= 3) pixel |= uint32_t{stored[2]} << 16;
    if constexpr (kStoredBytes == 4) pixel |= uint32_t{stored[3]} << 24;
    target[0] = c.Blue.Scale[(pixel >> c.Blue.Shift) & c.Blue.Mask];
    target[1] = c.Green.Scale[(pixel >> c.Green.Shift) & c.Green.Mask];
    target[2] = c.Red.Scale[(pixel >> c.Red.Shift) & c.Red.Mask];
    target[3] = c.Alpha.Scale[(pixel >> c.Alpha.Shift) & c.Alpha.Mask];
  }
}

}  // namespace

void CheckBmpMasks(const std::string& fileName, const BmpMasks& masks, uint32_t bitsPerPixel) {
  CheckMask(fileName, "red", masks.Red, bitsPerPixel);
  CheckMask(fileName, "green", masks.Green, bitsPerPixel);
  CheckMask(fileName, "blue", masks.Blue, bitsPerPixel);
  if (masks.Alpha != 0) CheckMask(fileName, "alpha", masks.Alpha, bitsPerPixel);
  const uint32_t all[] = {masks.Red, masks.Green, masks.Blue, masks.Alpha};
  uint32_t seen = 0;
  // Each mask is compared with the union of those before it, which covers every pair. An empty
  // alpha mask never collides.
  for (const uint32_t mask : all) {
    if ((seen & mask) != 0) FatalError(fileName + ": the colour masks overlap.");
    seen |= mask;
  }
}

MaskedChannels MakeMaskedChannels(const BmpMasks& masks) {
  // Initialised by position, so the order must match the members of MaskedChannels: blue first,
  // not red as in BmpMasks.
  return {ChannelOf(masks.Blue), ChannelOf(masks.Green), ChannelOf(masks.Red), ChannelOf(masks.Alpha)};
}

void ExpandMaskedRow(const uint8_t* stored, uint32_t pixels, uint32_t storedBytes, const MaskedChannels& channels,
                     uint8_t* target) {
  switch (storedBytes) {
    case 2: ExpandRow<2>(stored, pixels, channels, target); break;
    case 3: ExpandRow<3>(stored, pixels, channels, target); break;
    default: ExpandRow<4>(stored, pixels, channels, target); break;
  }
}
