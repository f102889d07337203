// One PNG file per output frame, encoded by libspng.
#pragma once

#include <cstdint>
#include <span>

#include "core/frame_source.h"
#include "output/still_file_name.h"

// zlib's level for the picture data: most of the size of level 9 at a
// fraction of its time.
inline constexpr int kPngCompressionLevel = 6;

// Writes output frame `frameIndex`, OutputWidth x OutputHeight, to its still
// file: BytesPerPixel 1 as a palette PNG with all 256 entries of Palette, 2
// as 8-bit RGB of the 5-bit channels widened back to 8 bits, 3 as RGB and 4
// as RGBA. Only the drawn rectangle holds pixels; the rest of the frame is
// written as zero pixels.
void WritePng(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names);

// One frame row as the PNG stores it, 1, 3, 3 or 4 bytes a pixel for
// `bytesPerPixel` 1 to 4 (`out` holds the row). Columns outside left..right
// (inclusive) are zero pixels; `frameRow` holds 1 byte per pixel (an index)
// for 1-byte output and blue, green, red, alpha otherwise, and is not read
// when left > right.
void ConvertPngRow(const uint8_t* frameRow, uint32_t bytesPerPixel, int32_t left, int32_t right,
                   std::span<uint8_t> out);
