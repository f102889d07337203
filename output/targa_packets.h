// The pure parts of Targa output: the header, one row's pixels in the output
// form, and the run-length packets of a row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr size_t kTargaHeaderSize = 18;
inline constexpr uint32_t kTargaMapEntries = 256;
inline constexpr uint32_t kTargaMaxPacketPixels = 128;  // fixed by the packet header's 7-bit count

// What a Targa file of a frame looks like.
struct TargaOutputForm {
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint32_t BytesPerPixel = 3;  // 1, 2, 3 or 4
  bool Grey = false;           // 1 byte per pixel as grey levels, no colour map
  bool Compress = true;
  bool BottomUp = false;
};

bool HasColourMap(const TargaOutputForm& form);
std::array<uint8_t, kTargaHeaderSize> TargaHeaderBytes(const TargaOutputForm& form);

// One frame row in the output form, each pixel as a value whose
// BytesPerPixel low bytes are the bytes written, least significant first.
// Columns outside left..right (inclusive) are zero pixels; `frameRow` holds 1
// byte per pixel (an index) for 1-byte output and blue, green, red, alpha
// otherwise, and is not read when left > right.
void ConvertTargaRow(const uint8_t* frameRow, uint32_t bytesPerPixel, int32_t left, int32_t right,
                     std::span<uint32_t> pixels);

// The row's pixels as they are stored without compression.
void AppendTargaPixels(std::span<const uint32_t> pixels, uint32_t bytesPerPixel, std::vector<uint8_t>& out);
// The row's run-length packets: literal packets (count - 1, then the pixels)
// and run packets (0x80 + count - 1, then the pixel) of 1 to 128 pixels;
// nothing is carried into the next row.
void AppendTargaPackets(std::span<const uint32_t> pixels, uint32_t bytesPerPixel, std::vector<uint8_t>& out);
