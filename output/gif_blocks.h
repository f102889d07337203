// The blocks of a GIF file around its pictures' code streams, written
// through the output buffer; the still and the animated GIF writers share them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/frame_source.h"
#include "output/gif_code_stream.h"

inline constexpr uint8_t kGifTrailer = 0x3B;

// `signature` ("GIF87a" or "GIF89a"), the logical screen of width x height
// with `screenFlags` (background index 0, aspect 0), then Palette as the
// 256-entry global colour table.
void WriteGifScreen(std::string_view signature, uint8_t screenFlags, uint16_t width, uint16_t height);

// The image descriptor of the picture covering `box` of the screen.
void WriteGifImageDescriptor(const DrawnRectangle& box, uint8_t imageFlags);

// The picture's image data (see WriteGifImageData) into the output buffer.
void WriteGifPictureData(std::span<const uint8_t* const> rows, uint32_t width, bool interlace,
                         const GifLossyCoding& lossy);

// The lossy coding of the run ("/LY") with Palette as the picture's colours
// and no exact-only index.
GifLossyCoding RunLossyCoding();
