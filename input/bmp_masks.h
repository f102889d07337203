// BMP pixels of 16, 24 or 32 bits whose channels lie in bit fields named by
// masks: the check of the masks and the conversion of rows to 4-byte pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct BmpMasks {
  uint32_t Red = 0;
  uint32_t Green = 0;
  uint32_t Blue = 0;
  uint32_t Alpha = 0;  // 0: the pixels carry no alpha and are opaque
};

// Where each channel's bits sit and the 8-bit value each of its values
// becomes, made once per picture.
struct MaskedChannel {
  uint32_t Shift = 0;              // the channel's lowest bit used
  uint32_t Mask = 0;               // its value after the shift, at most 8 bits
  std::array<uint8_t, 256> Scale{};
};

struct MaskedChannels {
  MaskedChannel Blue;
  MaskedChannel Green;
  MaskedChannel Red;
  MaskedChannel Alpha;
};

// Ends the run, naming the file, for masks that are empty (alpha may be),
// not one run of bits, wider than the pixel or overlapping.
void CheckBmpMasks(const std::string& fileName, const BmpMasks& masks, uint32_t bitsPerPixel);
MaskedChannels MakeMaskedChannels(const BmpMasks& masks);
// `storedBytes` (2, 3 or 4) bytes per little-endian pixel.
void ExpandMaskedRow(const uint8_t* stored, uint32_t pixels, uint32_t storedBytes, const MaskedChannels& channels,
                     uint8_t* target);
