// One BMP (or DIB, the same format under another extension) per output frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/frame_source.h"

inline constexpr uint32_t kBmpHeadersSize = 54;  // file header 14, information header 40
inline constexpr uint32_t kBmpColourTableSize = 1024;

// Bytes of one stored row: the pixels padded with zeros to a multiple of 4.
uint32_t BmpStoredRowBytes(uint32_t width, uint32_t bitsPerPixel);
// Both headers of a bottom-up, uncompressed picture of 8, 16 or 24 bits; an
// 8-bit picture has the 256-entry colour table after them.
std::array<uint8_t, kBmpHeadersSize> BmpHeaderBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
// Appends one stored row: `row` holds `width` indices for 8 bits, or 4-byte
// pixels (blue, green, red, alpha) stored as blue, green, red for 24 bits and
// as 5-bit red, green, blue words for 16 bits.
void AppendBmpRow(const uint8_t* row, uint32_t width, uint32_t bitsPerPixel, std::vector<uint8_t>& out);

// Writes output frame `frameIndex`, OutputWidth x OutputHeight, as a BMP
// ("/FB") or DIB ("/FD") of 8 bits (with Palette), 16 or 24 bits. Pixels
// outside the drawn rectangle are written as zero.
void WriteBmp(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names);
