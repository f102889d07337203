// The LZW decoder of GIF image data: codes of 3 to 12 bits packed least
// significant bit first in sub-blocks of up to 255 bytes, decoded row by row
// straight into the caller's row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// LZW codes are at most 12 bits, so the string table has 4096 entries and
// no string is longer than 4096 pixels.
inline constexpr uint32_t kLzwTableSize = 4096;
inline constexpr uint32_t kLzwMaxSubBlockBytes = 255;
// The length of a string whose chain of prefixes comes back to itself: only
// a damaged stream makes one.
inline constexpr uint16_t kLzwEndless = 0xFFFF;
// Strings up to this long are also kept whole, so that a code's pixels are
// one fixed-size copy; longer ones are followed back along their prefixes.
inline constexpr uint32_t kLzwShortString = 32;
// The bytes past the end of a row that the decoder may overwrite: a short
// string is copied whole, however many of its bytes count.
inline constexpr uint32_t kLzwRowSlack = kLzwShortString;

// The image data as a stream of codes: sub-blocks of up to 255 bytes, codes
// packed least significant bit first across sub-block ends.
struct LzwCodeInput {
  std::array<uint8_t, kLzwMaxSubBlockBytes> Data{};
  uint32_t Count = 0;     // bytes of the current sub-block
  uint32_t Position = 0;  // next byte of it
  uint32_t Bits = 0;      // bits taken but not yet used, the next one lowest
  uint32_t BitCount = 0;
  bool Ended = false;     // the sub-block of count 0 came
};

// Each string's length and first pixel are kept with its entry, and short
// strings whole, so a code's pixels go straight into the row when they fit.
struct LzwDecoder {
  std::array<uint16_t, kLzwTableSize> Prefix{};  // the string's code without its last pixel
  std::array<uint8_t, kLzwTableSize> Suffix{};   // its last pixel
  std::array<uint8_t, kLzwTableSize> First{};    // its first pixel
  std::array<uint16_t, kLzwTableSize> Length{};  // its pixels; kLzwEndless when its prefixes loop
  std::array<std::array<uint8_t, kLzwShortString>, kLzwTableSize> Strings{};  // short strings whole
  std::array<uint8_t, kLzwTableSize> Whole{};    // 1: Strings holds the entry's pixels
  std::array<uint8_t, kLzwTableSize + kLzwRowSlack> Pending{};  // the string that ran past its row's end
  uint16_t PendingStart = 0;                     // the next of its pixels to give
  uint16_t PendingEnd = 0;
  LzwCodeInput Input;
  uint16_t ClearCode = 0;
  uint16_t EndCode = 0;
  uint16_t FirstFreeCode = 0;
  uint16_t NextFreeCode = 0;
  uint16_t CodeLimit = 0;     // 1 << CodeSize
  uint8_t InitialCodeSize = 0;
  uint8_t CodeSize = 0;
  uint16_t RootMask = 0;
  uint16_t OldCode = 0;
  uint8_t FirstPixel = 0;     // first pixel of the last string
  bool Finished = false;      // the end code came, or the data ended
};

// What the decoder state needs: the two tables, the pixel stack, a
// sub-block and its carry-over, the fields. A read refuses to start with
// less memory than this.
inline constexpr uint64_t kLzwDecoderStateBytes = 13611;

// Reads the LZW minimum code size at the read position (at most 11) and sets
// the decoder up for a fresh table. Codes up to `rootMask` are pixels.
void StartLzw(const std::string& fileName, LzwDecoder& decoder, uint16_t rootMask);

// Fills a row of `width` pixels: pixels left over from the last code first,
// then new codes until the row is full or the data is finished. Returns the
// number of pixels written from the start of the row; the row must hold
// width + kLzwRowSlack bytes, and those past the pixels written may change.
uint32_t DecodeLzwRow(const std::string& fileName, LzwDecoder& decoder, uint8_t* row, uint32_t width);

// No pixel is left to give: the end code came or the data ended, and the
// last string is used up.
bool LzwExhausted(const LzwDecoder& decoder);

// Passes over the rest of the image data, up to its terminator (or the end
// of the file), so that the read position is at the next block.
void SkipLzwRest(LzwDecoder& decoder);

// Whether the bytes left in the file can possibly code a picture of that
// many pixels with codes of at least `codeSize` bits.
bool DataCanCodePicture(uint64_t bytesLeft, uint8_t codeSize, uint64_t pixels);

// The picture rows in the order the file stores them: top to bottom, or the
// four passes of an interlaced image.
std::vector<uint32_t> GifRowOrder(uint32_t height, bool interlaced);
