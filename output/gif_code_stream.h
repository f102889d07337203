// The LZW code stream of one GIF picture, apart from any file layout, so a
// writer of one picture and a writer of many pictures share it.
#pragma once

#include <array>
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

// The colours of a picture's palette entries, red, green, blue.
using GifColourTable = std::array<std::array<uint8_t, 3>, 256>;

inline constexpr uint16_t kGifLargestLossyLevel = 200;

// Lossy coding. While a string grows, the next pixel may be coded as the
// suffix of a string already in the table: when the exact pixel does not
// extend the current string, the child of the current string nearest in
// colour is taken if its squared RGB distance to the colour meant (the exact
// colour plus the error carried to the pixel) is at most GifLossyLimit. The
// error, meant minus shown, spreads as Floyd-Steinberg diffusion does (to the
// next pixel and the three below; interlaced rows only along the row), so it
// never exceeds the limit's distance and a shown colour is at most twice that
// distance from the exact one. A pixel of ExactIndex is never replaced, no
// pixel becomes it, and it takes and passes on no error.
struct GifLossyCoding {
  uint16_t Level = 0;                       // 0: every pixel exact; at most kGifLargestLossyLevel
  const GifColourTable* Colours = nullptr;  // the picture's colour table; needed from level 1
  int16_t ExactIndex = -1;                  // -1: none
};

// The squared RGB distance a replacement may be from the colour meant:
// level^2 / 20.
uint32_t GifLossyLimit(uint16_t level);

// Writes one picture's image data: the minimum code size 8, the LZW codes
// (9 to 12 bits wide, a clear code first and whenever the 4096 codes are
// used up, the end code last) packed least significant bit first into
// sub-blocks of 254 or 255 bytes and a shorter last one, and the zero-length
// terminator. `rows` are the picture's rows, top first, each `width` palette
// indices; with `interlace` they are coded in the four passes of an
// interlaced GIF (rows 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then
// 1, 3, ...). With a lossy level above 0 some pixels are coded as others
// (see GifLossyCoding); at level 0 every pixel is coded as it is.
void WriteGifImageData(std::span<const uint8_t* const> rows, uint32_t width, bool interlace,
                       const GifDataSink& sink, const GifLossyCoding& lossy = {});
