// One 8-bit greyscale TIFF per output frame.
#pragma once

#include <array>
#include <cstdint>

#include "core/frame_source.h"

inline constexpr uint32_t kTiffPixelOffset = 134;  // header 8, directory 2 + 10 x 12 + 4

// The header and the one image directory of an uncompressed picture of
// width x height grey bytes stored in one strip right after them.
std::array<uint8_t, kTiffPixelOffset> TiffHeaderBytes(uint16_t width, uint16_t height);
// The grey bytes of a row of 4-byte pixels: the sum of the red, green and
// blue grey weights.
void GreyTiffRow(const uint8_t* row, uint32_t width, uint8_t* grey);

// Writes output frame `frameIndex` of 4-byte pixels, OutputWidth x
// OutputHeight, as grey bytes, top row first. The whole frame is written.
void WriteTiff(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names);
