// The LZW code stream of one GIF picture, apart from any file layout, so a
// writer of one picture and a writer of many pictures share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

inline constexpr uint32_t kGifCodeTableSlots = 5003;  // a prime, for the probe sequence
inline constexpr uint32_t kGifCodeTableBytes = 25020;  // the memory the code table may take
inline constexpr uint8_t kGifMinimumCodeSize = 8;
inline constexpr uint16_t kGifClearCode = 256;
inline constexpr uint16_t kGifEndCode = 257;
inline constexpr uint32_t kGifMaxSubBlock = 255;  // fixed by the one-byte length

// Takes the image data piece by piece: the minimum code size, each sub-block
// with its length byte in front, the terminator.
using GifDataSink = std::function<void(const uint8_t* bytes, size_t count)>;

// Writes one picture's image data: the minimum code size 8, the LZW codes
// (9 to 12 bits wide, a clear code first and whenever the 4096 codes are
// used up, the end code last) packed least significant bit first into
// sub-blocks of 254 or 255 bytes and a shorter last one, and the zero-length
// terminator. `rows` are the picture's rows, top first, each `width` palette
// indices; with `interlace` they are coded in the four passes of an
// interlaced GIF (rows 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then
// 1, 3, ...).
void WriteGifImageData(std::span<const uint8_t* const> rows, uint32_t width, bool interlace,
                       const GifDataSink& sink);
