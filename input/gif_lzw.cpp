#include "input/gif_lzw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/gif_blocks.h"

namespace {

constexpr uint8_t kLzwMaxCodeSize = 12;
// The first codes are one bit wider than the minimum code size, which must
// leave room for the clear and end codes below 4096.
constexpr uint8_t kLzwMaxMinimumCodeSize = 11;
// A code covers at most this many pixels: longer strings are refused, and a
// clear code's restart gives one pixel.
constexpr uint64_t kMaxPixelsPerCode = kLzwTableSize;

// The four passes of an interlaced image: first row and step.
struct InterlacePass {
  uint32_t Start;
  uint32_t Step;
};
constexpr std::array<InterlacePass, 4> kInterlacePasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

uint8_t TakeByte(const std::string& fileName) {
  uint8_t byte = 0;
  ReadPictureBytes(fileName, &byte, 1);
  return byte;
}

// The fields that change from code to code, held in locals while a row is
// decoded: the row's byte stores could otherwise alias every field of the
// decoder and force it to be reloaded after each pixel.
struct LzwCursor {
  uint32_t Bits;          // bits taken but not yet used, the next one lowest
  uint32_t BitCount;
  uint32_t Position;      // next byte of the current sub-block
  uint32_t Count;         // bytes of the current sub-block
  uint32_t CodeSize;
  uint32_t CodeLimit;     // 1 << CodeSize
  uint32_t NextFreeCode;
  uint32_t OldCode;
  uint32_t FirstPixel;    // first pixel of the last string
  bool Finished;
};

LzwCursor LoadCursor(const LzwDecoder& decoder) {
  const LzwCodeInput& input = decoder.Input;
  return {input.Bits,        input.BitCount,       input.Position,   input.Count,      decoder.CodeSize,
          decoder.CodeLimit, decoder.NextFreeCode, decoder.OldCode, decoder.FirstPixel, decoder.Finished};
}

void StoreCursor(const LzwCursor& cursor, LzwDecoder& decoder) {
  LzwCodeInput& input = decoder.Input;
  input.Bits = cursor.Bits;
  input.BitCount = cursor.BitCount;
  input.Position = cursor.Position;
  input.Count = cursor.Count;
  decoder.CodeSize = static_cast<uint8_t>(cursor.CodeSize);
  decoder.CodeLimit = static_cast<uint16_t>(cursor.CodeLimit);
  decoder.NextFreeCode = static_cast<uint16_t>(cursor.NextFreeCode);
  decoder.OldCode = static_cast<uint16_t>(cursor.OldCode);
  decoder.FirstPixel = static_cast<uint8_t>(cursor.FirstPixel);
  decoder.Finished = cursor.Finished;
}

// The next sub-block into the input. False at the terminator (or when the
// terminator came before); a file that ends inside the data is cut short,
// which is reported.
bool NextSubBlock(const std::string& fileName, LzwCodeInput& input, LzwCursor& cursor) {
  if (input.Ended) return false;
  const uint8_t count = TakeByte(fileName);
  if (count == 0) {
    input.Ended = true;
    return false;
  }
  ReadPictureBytes(fileName, input.Data.data(), count);
  cursor.Count = count;
  cursor.Position = 0;
  return true;
}

// Code size bits, least significant first, across sub-block ends. False when
// the data ends first.
bool FetchCode(const std::string& fileName, LzwCodeInput& input, LzwCursor& cursor, uint32_t& code) {
  while (cursor.BitCount < cursor.CodeSize) {
    if (cursor.Position == cursor.Count && !NextSubBlock(fileName, input, cursor)) return false;
    cursor.Bits |= uint32_t{input.Data[cursor.Position++]} << cursor.BitCount;
    cursor.BitCount += 8;
  }
  code = cursor.Bits & ((1u << cursor.CodeSize) - 1);
  cursor.Bits >>= cursor.CodeSize;
  cursor.BitCount -= cursor.CodeSize;
  return true;
}

void ResetTable(LzwDecoder& decoder) {
  decoder.CodeSize = decoder.InitialCodeSize;
  decoder.CodeLimit = static_cast<uint16_t>(1u << decoder.CodeSize);
  decoder.NextFreeCode = decoder.FirstFreeCode;
}

[[noreturn]] void CodeAboveNextFree(const std::string& fileName, uint32_t code, uint32_t nextFreeCode) {
  FatalError(fileName + " holds LZW code " + std::to_string(code) + " above the next free code " +
             std::to_string(nextFreeCode) + ".");
}

// Codes up to the next free one are known; the next free one is being
// defined by this very code. Anything above is not a code of this stream.
void CheckCode(const std::string& fileName, const LzwCursor& cursor, uint32_t code) {
  if (code > cursor.NextFreeCode) CodeAboveNextFree(fileName, code, cursor.NextFreeCode);
}

[[noreturn]] void EndlessString(const std::string& fileName) {
  FatalError(fileName + " holds an LZW string longer than 4096 pixels.");
}

// Codes up to the root mask are single pixels, whatever the table holds.
uint32_t StringLength(const LzwDecoder& decoder, uint32_t code) {
  return code <= decoder.RootMask ? 1 : decoder.Length[code];
}

uint8_t StringFirst(const LzwDecoder& decoder, uint32_t code) {
  return code <= decoder.RootMask ? static_cast<uint8_t>(code) : decoder.First[code];
}

// The `length` pixels of a code's string into out[0] to out[length - 1],
// from the last pixel back along the prefixes.
void FollowString(const LzwDecoder& decoder, uint32_t code, uint8_t* out, uint32_t length) {
  const uint16_t* prefix = decoder.Prefix.data();
  const uint8_t* suffix = decoder.Suffix.data();
  for (uint32_t i = length - 1; i > 0; --i) {
    out[i] = suffix[code];
    code = prefix[code];
  }
  out[0] = static_cast<uint8_t>(code & decoder.RootMask);
}

// The same, where `out` has room for kLzwShortString bytes: a short string
// kept whole is copied whole, bytes past its length included.
void WriteString(const LzwDecoder& decoder, uint32_t code, uint8_t* out, uint32_t length) {
  if (code <= decoder.RootMask) {
    out[0] = static_cast<uint8_t>(code);
  } else if (decoder.Whole[code]) {
    std::memcpy(out, decoder.Strings[code].data(), kLzwShortString);
  } else {
    FollowString(decoder, code, out, length);
  }
}

// Pixels left over from the last string into the row from `column` on,
// until the row is full.
uint32_t GivePending(LzwDecoder& decoder, uint8_t* row, uint32_t column, uint32_t width) {
  const uint32_t count = std::min<uint32_t>(decoder.PendingEnd - decoder.PendingStart, width - column);
  std::memcpy(row + column, decoder.Pending.data() + decoder.PendingStart, count);
  decoder.PendingStart = static_cast<uint16_t>(decoder.PendingStart + count);
  return column + count;
}

// A full table takes no more entries; the codes stay 12 bits wide. The new
// string is the old code's and the first pixel of the current one.
void AddString(LzwDecoder& decoder, LzwCursor& cursor) {
  const uint32_t code = cursor.NextFreeCode;
  if (code >= kLzwTableSize) return;
  const uint32_t oldLength = StringLength(decoder, cursor.OldCode);
  decoder.Prefix[code] = static_cast<uint16_t>(cursor.OldCode);
  decoder.Suffix[code] = static_cast<uint8_t>(cursor.FirstPixel);
  decoder.First[code] = StringFirst(decoder, cursor.OldCode);
  // An entry that is its own prefix never ends.
  const bool endless = cursor.OldCode == code || oldLength >= kLzwTableSize;
  decoder.Length[code] = endless ? kLzwEndless : static_cast<uint16_t>(oldLength + 1);
  decoder.Whole[code] = !endless && oldLength < kLzwShortString;
  if (decoder.Whole[code]) {
    uint8_t* pixels = decoder.Strings[code].data();
    WriteString(decoder, cursor.OldCode, pixels, oldLength);
    pixels[oldLength] = static_cast<uint8_t>(cursor.FirstPixel);
  }
  ++cursor.NextFreeCode;
  if (cursor.NextFreeCode == cursor.CodeLimit && cursor.CodeSize < kLzwMaxCodeSize) {
    ++cursor.CodeSize;
    cursor.CodeLimit <<= 1;
  }
}

// The pixels of a code into the row from `column` on; what does not fit
// waits for the next row. Returns the new column.
uint32_t EmitCode(const std::string& fileName, LzwDecoder& decoder, LzwCursor& cursor, uint32_t code, uint8_t* row,
                  uint32_t column, uint32_t width) {
  CheckCode(fileName, cursor, code);
  // The code being defined: the old string and its own first pixel.
  const bool defining = code == cursor.NextFreeCode;
  const uint32_t stringCode = defining ? cursor.OldCode : code;
  const uint32_t stringLength = StringLength(decoder, stringCode);
  const uint32_t length = stringLength + (defining ? 1 : 0);
  if (length > kLzwTableSize) EndlessString(fileName);
  const bool fits = column + length <= width;
  uint8_t* out = fits ? row + column : decoder.Pending.data();
  WriteString(decoder, stringCode, out, stringLength);
  if (defining) out[stringLength] = static_cast<uint8_t>(cursor.FirstPixel);
  cursor.FirstPixel = StringFirst(decoder, stringCode);
  if (fits) {
    column += length;
  } else {
    decoder.PendingStart = 0;
    decoder.PendingEnd = static_cast<uint16_t>(length);
    column = GivePending(decoder, row, column, width);
  }
  AddString(decoder, cursor);
  cursor.OldCode = code;
  return column;
}

// After a clear code the next code is a single pixel, stored directly.
uint32_t RestartAfterClear(const std::string& fileName, LzwDecoder& decoder, LzwCursor& cursor, uint8_t* row,
                           uint32_t column) {
  cursor.CodeSize = decoder.InitialCodeSize;
  cursor.CodeLimit = 1u << cursor.CodeSize;
  cursor.NextFreeCode = decoder.FirstFreeCode;
  uint32_t code = 0;
  if (!FetchCode(fileName, decoder.Input, cursor, code) || code == decoder.EndCode) {
    cursor.Finished = true;
    return column;
  }
  CheckCode(fileName, cursor, code);
  cursor.OldCode = code;
  cursor.FirstPixel = code & decoder.RootMask;
  row[column] = static_cast<uint8_t>(cursor.FirstPixel);
  return column + 1;
}

}  // namespace

void StartLzw(const std::string& fileName, LzwDecoder& decoder, uint16_t rootMask) {
  const uint8_t minimumCodeSize = TakeByte(fileName);
  if (minimumCodeSize > kLzwMaxMinimumCodeSize) {
    FatalError(fileName + " has an LZW minimum code size of " + std::to_string(minimumCodeSize) +
               " (at most 11).");
  }
  decoder.ClearCode = static_cast<uint16_t>(1u << minimumCodeSize);
  decoder.EndCode = static_cast<uint16_t>(decoder.ClearCode + 1);
  decoder.FirstFreeCode = static_cast<uint16_t>(decoder.ClearCode + 2);
  decoder.InitialCodeSize = static_cast<uint8_t>(minimumCodeSize + 1);
  decoder.RootMask = rootMask;
  // Damaged streams may read entries before they are defined: every image
  // starts from the same table of two-pixel strings of index 0, so a frame
  // decodes alike however it is reached.
  decoder.Prefix.fill(0);
  decoder.Suffix.fill(0);
  decoder.First.fill(0);
  decoder.Length.fill(2);
  decoder.Whole.fill(0);
  decoder.PendingStart = 0;
  decoder.PendingEnd = 0;
  decoder.Input = {};
  decoder.OldCode = 0;
  decoder.FirstPixel = 0;
  decoder.Finished = false;
  ResetTable(decoder);
}

uint32_t DecodeLzwRow(const std::string& fileName, LzwDecoder& decoder, uint8_t* row, uint32_t width) {
  uint32_t column = GivePending(decoder, row, 0, width);
  LzwCursor cursor = LoadCursor(decoder);
  const uint32_t clearCode = decoder.ClearCode;
  const uint32_t endCode = decoder.EndCode;
  while (column < width && !cursor.Finished) {
    uint32_t code = 0;
    if (!FetchCode(fileName, decoder.Input, cursor, code) || code == endCode) {
      cursor.Finished = true;
    } else if (code == clearCode) {
      column = RestartAfterClear(fileName, decoder, cursor, row, column);
    } else {
      column = EmitCode(fileName, decoder, cursor, code, row, column, width);
    }
  }
  StoreCursor(cursor, decoder);
  return column;
}

bool LzwExhausted(const LzwDecoder& decoder) {
  return decoder.Finished && decoder.PendingStart == decoder.PendingEnd;
}

void SkipLzwRest(LzwDecoder& decoder) {
  // The bytes of the current sub-block are read already; the next byte in
  // the file is a sub-block count, unless the terminator came.
  if (!decoder.Input.Ended) SkipGifSubBlocks();
  decoder.Input.Ended = true;
  decoder.Input.Position = decoder.Input.Count;
}

// Every code takes at least the initial code size in bits (the width only
// grows until a clear code sets it back), so the data holds at most
// 8 * bytesLeft / codeSize codes, each of at most kMaxPixelsPerCode pixels.
// The bytes left count the sub-block counts and everything after the data
// too, so a complete file always passes. A file that fails would leave most
// of a (possibly enormous) picture undecoded.
bool DataCanCodePicture(uint64_t bytesLeft, uint8_t codeSize, uint64_t pixels) {
  // 8 * (bytesLeft / codeSize + 1) is never below 8 * bytesLeft / codeSize
  // and cannot overflow for any real file size.
  const uint64_t maxCodes = 8 * (bytesLeft / codeSize + 1);
  return pixels / kMaxPixelsPerCode <= maxCodes;
}

std::vector<uint32_t> GifRowOrder(uint32_t height, bool interlaced) {
  std::vector<uint32_t> order;
  order.reserve(height);
  if (!interlaced) {
    for (uint32_t y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  for (const InterlacePass& pass : kInterlacePasses) {
    for (uint32_t y = pass.Start; y < height; y += pass.Step) order.push_back(y);
  }
  return order;
}
