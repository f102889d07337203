#include "input/gif_lzw.h"

#include <array>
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
// A code covers at most this many pixels: the pixel stack refuses longer
// strings, and a clear code's restart gives one pixel.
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

// False when the data ends first. A file that ends inside the data is cut
// short, which is reported.
bool NextDataByte(const std::string& fileName, LzwCodeInput& input, uint8_t& byte) {
  while (input.Position == input.Count) {
    if (input.Ended) return false;
    const uint8_t count = TakeByte(fileName);
    if (count == 0) {
      input.Ended = true;
      return false;
    }
    ReadPictureBytes(fileName, input.Data.data(), count);
    input.Count = count;
    input.Position = 0;
  }
  byte = input.Data[input.Position++];
  return true;
}

bool FetchCode(const std::string& fileName, LzwDecoder& decoder, uint16_t& code) {
  LzwCodeInput& input = decoder.Input;
  while (input.BitCount < decoder.CodeSize) {
    uint8_t byte = 0;
    if (!NextDataByte(fileName, input, byte)) return false;
    input.Bits |= uint32_t{byte} << input.BitCount;
    input.BitCount += 8;
  }
  code = static_cast<uint16_t>(input.Bits & ((1u << decoder.CodeSize) - 1));
  input.Bits >>= decoder.CodeSize;
  input.BitCount -= decoder.CodeSize;
  return true;
}

void ResetTable(LzwDecoder& decoder) {
  decoder.CodeSize = decoder.InitialCodeSize;
  decoder.CodeLimit = static_cast<uint16_t>(1u << decoder.CodeSize);
  decoder.NextFreeCode = decoder.FirstFreeCode;
}

// Codes up to the next free one are known; the next free one is being
// defined by this very code. Anything above is not a code of this stream.
void CheckCode(const std::string& fileName, const LzwDecoder& decoder, uint16_t code) {
  if (code > decoder.NextFreeCode) {
    FatalError(fileName + " holds LZW code " + std::to_string(code) + " above the next free code " +
               std::to_string(decoder.NextFreeCode) + ".");
  }
}

void Push(const std::string& fileName, LzwDecoder& decoder, uint8_t pixel) {
  // Only a table whose strings loop back on themselves gets here.
  if (decoder.StackCount == kLzwTableSize) {
    FatalError(fileName + " holds an LZW string longer than 4096 pixels.");
  }
  decoder.Stack[decoder.StackCount++] = pixel;
}

// Pending pixels into the row from `column` on, until the row is full.
uint32_t PopPixels(LzwDecoder& decoder, uint8_t* row, uint32_t column, uint32_t width) {
  while (decoder.StackCount > 0 && column < width) row[column++] = decoder.Stack[--decoder.StackCount];
  return column;
}

// The string of a code onto the stack, last pixel first.
void PushString(const std::string& fileName, LzwDecoder& decoder, uint16_t code) {
  CheckCode(fileName, decoder, code);
  if (code == decoder.NextFreeCode) {
    // The new string is the old one and its own first pixel.
    Push(fileName, decoder, decoder.FirstPixel);
    code = decoder.OldCode;
  }
  while (code > decoder.RootMask) {
    Push(fileName, decoder, decoder.Suffix[code]);
    code = decoder.Prefix[code];
  }
  decoder.FirstPixel = static_cast<uint8_t>(code & decoder.RootMask);
  Push(fileName, decoder, decoder.FirstPixel);
}

// A full table takes no more entries; the codes stay 12 bits wide.
void AddString(LzwDecoder& decoder) {
  if (decoder.NextFreeCode >= kLzwTableSize) return;
  decoder.Prefix[decoder.NextFreeCode] = decoder.OldCode;
  decoder.Suffix[decoder.NextFreeCode] = decoder.FirstPixel;
  ++decoder.NextFreeCode;
  if (decoder.NextFreeCode == decoder.CodeLimit && decoder.CodeSize < kLzwMaxCodeSize) {
    ++decoder.CodeSize;
    decoder.CodeLimit = static_cast<uint16_t>(decoder.CodeLimit << 1);
  }
}

// After a clear code the next code is a single pixel, stored directly.
uint32_t RestartAfterClear(const std::string& fileName, LzwDecoder& decoder, uint8_t* row, uint32_t column) {
  ResetTable(decoder);
  uint16_t code = 0;
  if (!FetchCode(fileName, decoder, code) || code == decoder.EndCode) {
    decoder.Finished = true;
    return column;
  }
  CheckCode(fileName, decoder, code);
  decoder.OldCode = code;
  decoder.FirstPixel = static_cast<uint8_t>(code & decoder.RootMask);
  row[column] = decoder.FirstPixel;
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
  // starts from the same zeroed table, so a frame decodes alike however it
  // is reached.
  decoder.Prefix.fill(0);
  decoder.Suffix.fill(0);
  decoder.StackCount = 0;
  decoder.Input = {};
  decoder.OldCode = 0;
  decoder.FirstPixel = 0;
  decoder.Finished = false;
  ResetTable(decoder);
}

uint32_t DecodeLzwRow(const std::string& fileName, LzwDecoder& decoder, uint8_t* row, uint32_t width) {
  uint32_t column = PopPixels(decoder, row, 0, width);
  while (column < width && !decoder.Finished) {
    uint16_t code = 0;
    if (!FetchCode(fileName, decoder, code) || code == decoder.EndCode) {
      decoder.Finished = true;
    } else if (code == decoder.ClearCode) {
      column = RestartAfterClear(fileName, decoder, row, column);
    } else {
      PushString(fileName, decoder, code);
      column = PopPixels(decoder, row, column, width);
      AddString(decoder);
      decoder.OldCode = code;
    }
  }
  return column;
}

bool LzwExhausted(const LzwDecoder& decoder) { return decoder.Finished && decoder.StackCount == 0; }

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
