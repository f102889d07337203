// One PCX file per output frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/frame_source.h"

inline constexpr size_t kPcxHeaderSize = 128;

// The header of a picture of 1 plane (8 bits) or 3 planes (24 bits) of
// `width` bytes per row.
std::array<uint8_t, kPcxHeaderSize> PcxHeaderBytes(uint16_t width, uint16_t height, uint8_t planes);
// Appends one plane of one row, run-length coded: a run of 2 to 63 equal
// bytes, or a byte of 0xC0 or more, becomes 0xC0 + count and the byte; any
// other byte stands for itself. Runs never reach into the next plane.
void AppendPcxPlane(std::span<const uint8_t> plane, std::vector<uint8_t>& out);

// Writes output frame `frameIndex`, OutputWidth x OutputHeight, as a PCX of
// 8 bits (indices, with Palette after the pixels) or 24 bits (a red, a green
// and a blue plane per row). The whole frame is written.
void WritePcx(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names);
