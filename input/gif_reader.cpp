#include "input/gif_reader.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "input/reader_state.h"
#include "platform/console.h"

namespace {

constexpr size_t kSignatureBytes = 6;
constexpr std::string_view kSignature87 = "GIF87a";
constexpr std::string_view kSignature89 = "GIF89a";
constexpr uint64_t kPrefixedSignatureOffset = 128;  // some files carry a 128-byte header first
constexpr size_t kScreenDescriptorBytes = 7;  // width, height, flags, background, aspect ratio
constexpr size_t kScreenFlagsOffset = 4;
constexpr size_t kImageDescriptorBytes = 9;   // left, top, width, height, flags
constexpr size_t kImageWidthOffset = 4;
constexpr size_t kImageHeightOffset = 6;
constexpr size_t kImageFlagsOffset = 8;

constexpr uint8_t kImageIntroducer = 0x2C;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kPlainTextLabel = 0x01;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kApplicationLabel = 0xFF;

constexpr uint8_t kColourTableFlag = 0x80;      // screen and image flags: a colour table follows
constexpr uint8_t kColourTableSizeMask = 0x07;  // the table holds 2^(n+1) entries
constexpr uint8_t kInterlacedFlag = 0x40;       // image flags: rows stored in four passes
constexpr size_t kMaxSubBlockBytes = 255;       // a sub-block's count is one byte

// LZW codes are at most 12 bits, so the string table has 4096 entries and
// no string is longer than 4096 pixels.
constexpr uint32_t kLzwTableSize = 4096;
constexpr uint8_t kLzwMaxCodeSize = 12;
// The first codes are one bit wider than the minimum code size, which must
// leave room for the clear and end codes below 4096.
constexpr uint8_t kLzwMaxMinimumCodeSize = 11;
// A code covers at most this many pixels: the pixel stack refuses longer
// strings, and a clear code's restart gives one pixel.
constexpr uint64_t kMaxPixelsPerCode = kLzwTableSize;
// What the decoder state needs: the two tables, the pixel stack, a
// sub-block and its carry-over, the fields.
constexpr uint64_t kDecoderStateBytes = 13611;

// The four passes of an interlaced image: first row and step.
struct InterlacePass {
  uint32_t Start;
  uint32_t Step;
};
static constexpr std::array<InterlacePass, 4> kInterlacePasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

// The first image descriptor, with what the colour tables decided.
struct GifImage {
  uint16_t Width = 0;
  uint16_t Height = 0;
  bool Interlaced = false;
  uint16_t RootMask = 0;  // codes up to it are single pixels
};

uint8_t TakeByte(const std::string& fileName) {
  uint8_t byte = 0;
  ReadPictureBytes(fileName, &byte, 1);
  return byte;
}

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void CheckDecoderMemory() {
  if (AvailableMemory() < kDecoderStateBytes) FatalError("Unable to allocate memory to read GIF file.");
}

bool IsSignature(const uint8_t* bytes, size_t count) {
  const std::string_view found(reinterpret_cast<const char*>(bytes), count);
  return found == kSignature87 || found == kSignature89;
}

// Leaves the read position after the signature, at offset 6 or 134.
void FindSignature() {
  std::array<uint8_t, kSignatureBytes> bytes{};
  if (IsSignature(bytes.data(), ReadBufferedUpTo(bytes.data(), bytes.size()))) return;
  SeekInput(kPrefixedSignatureOffset);
  if (IsSignature(bytes.data(), ReadBufferedUpTo(bytes.data(), bytes.size()))) return;
  FatalError("This is not a GIF87a file.");
}

uint32_t TableEntries(uint8_t flags) { return 2u << (flags & kColourTableSizeMask); }

// Entries are red, green, blue; InputPalette keeps blue, green, red, alpha.
void ReadColourTable(const std::string& fileName, uint32_t entries) {
  std::array<uint8_t, 3 * 256> table{};
  ReadPictureBytes(fileName, table.data(), size_t{entries} * 3);
  for (uint32_t i = 0; i < entries; ++i) InputPalette[i] = {table[3 * i + 2], table[3 * i + 1], table[3 * i], 255};
}

void SkipSubBlock(const std::string& fileName) {
  std::array<uint8_t, kMaxSubBlockBytes> data{};
  ReadPictureBytes(fileName, data.data(), TakeByte(fileName));
}

// Sub-blocks up to and including the one of count 0.
void SkipSubBlocks(const std::string& fileName) {
  std::array<uint8_t, kMaxSubBlockBytes> data{};
  while (const uint8_t count = TakeByte(fileName)) ReadPictureBytes(fileName, data.data(), count);
}

// A line of its own, also when a status line is open.
void WarningLine(std::string_view text) {
  if (ConsoleColumn() > 1) ConsoleWriteLine();
  ConsoleWriteLine(text);
}

// The size query is silent, so only the full read reports an unknown label.
void ReadExtension(const std::string& fileName, bool reportUnknown) {
  switch (TakeByte(fileName)) {
    case kPlainTextLabel:
      SkipSubBlock(fileName);  // the text grid and colours
      SkipSubBlocks(fileName);
      break;
    case kGraphicControlLabel:
      // Its transparency index is not used: GIF pictures load opaque.
      SkipSubBlock(fileName);
      TakeByte(fileName);  // the terminator
      break;
    case kCommentLabel:
      SkipSubBlocks(fileName);
      break;
    case kApplicationLabel:
      FatalError("application extension");
    default:
      if (reportUnknown) WarningLine("unrecognized extension block");
      SkipSubBlock(fileName);
      break;
  }
}

[[noreturn]] void UnrecognizedBlock(uint8_t introducer) {
  EndRunWithMessage("tbyte=" + std::to_string(introducer) + "\nchr(tbyte)=" +
                    std::string(1, static_cast<char>(introducer)) + "\nunrecognized block");
}

GifImage ReadImageDescriptor(const std::string& fileName, uint16_t rootMask) {
  std::array<uint8_t, kImageDescriptorBytes> bytes{};
  ReadPictureBytes(fileName, bytes.data(), bytes.size());
  GifImage image;
  image.Width = Word(bytes.data() + kImageWidthOffset);
  image.Height = Word(bytes.data() + kImageHeightOffset);
  const uint8_t flags = bytes[kImageFlagsOffset];
  image.Interlaced = (flags & kInterlacedFlag) != 0;
  image.RootMask = rootMask;
  // A local table replaces the global one for this image.
  if (flags & kColourTableFlag) {
    ReadColourTable(fileName, TableEntries(flags));
    image.RootMask = static_cast<uint16_t>(TableEntries(flags) - 1);
  }
  return image;
}

// Signature, screen, global table and the blocks up to the first image
// descriptor (and its local table). The read position is then at the LZW
// minimum code size.
GifImage ReadUpToImage(const std::string& fileName, bool reportUnknown) {
  FindSignature();
  std::array<uint8_t, kScreenDescriptorBytes> screen{};
  ReadPictureBytes(fileName, screen.data(), screen.size());
  const uint8_t flags = screen[kScreenFlagsOffset];
  // The size field counts even without a table: it sets the root mask.
  const uint16_t rootMask = static_cast<uint16_t>(TableEntries(flags) - 1);
  if (flags & kColourTableFlag) ReadColourTable(fileName, TableEntries(flags));
  for (;;) {
    const uint8_t introducer = TakeByte(fileName);
    switch (introducer) {
      case kImageIntroducer:     return ReadImageDescriptor(fileName, rootMask);
      case kExtensionIntroducer: ReadExtension(fileName, reportUnknown); break;
      case kTrailer:             FatalError("GIF file has no image block.");
      default:                   UnrecognizedBlock(introducer);
    }
  }
}

// The image data as a stream of codes: sub-blocks of up to 255 bytes, codes
// packed least significant bit first across sub-block ends.
struct CodeInput {
  std::array<uint8_t, kMaxSubBlockBytes> Data{};
  uint32_t Count = 0;     // bytes of the current sub-block
  uint32_t Position = 0;  // next byte of it
  uint32_t Bits = 0;      // bits taken but not yet used, the next one lowest
  uint32_t BitCount = 0;
  bool Ended = false;     // the sub-block of count 0 came
};

struct LzwDecoder {
  std::array<uint16_t, kLzwTableSize> Prefix{};  // the string's code without its last pixel
  std::array<uint8_t, kLzwTableSize> Suffix{};   // its last pixel
  std::array<uint8_t, kLzwTableSize> Stack{};    // pixels of one code, the last one lowest
  uint16_t StackCount = 0;
  CodeInput Input;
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

// False when the data ends first. A file that ends inside the data is cut
// short, which is reported.
bool NextDataByte(const std::string& fileName, CodeInput& input, uint8_t& byte) {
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
  CodeInput& input = decoder.Input;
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

void StartDecoder(const std::string& fileName, LzwDecoder& decoder, uint16_t rootMask) {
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
  ResetTable(decoder);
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

// Fills one row: pixels left over from the last code first, then new codes
// until the row is full or the data is finished.
void DecodeRow(const std::string& fileName, LzwDecoder& decoder, uint8_t* row, uint32_t width) {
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
}

// The picture rows in the order the file stores them.
std::vector<uint32_t> RowOrder(uint32_t height, bool interlaced) {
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

// Whether the bytes left in the file can possibly code the whole picture.
// Every code takes at least the initial code size in bits (the width only
// grows until a clear code sets it back), so the data holds at most
// 8 * bytesLeft / codeSize codes, each of at most kMaxPixelsPerCode pixels.
// The bytes left count the sub-block counts and everything after the data
// too, so a complete file always passes. A file that fails would leave most
// of a (possibly enormous) picture at index 0.
bool DataCanCodePicture(uint64_t bytesLeft, uint8_t codeSize, uint64_t pixels) {
  // 8 * (bytesLeft / codeSize + 1) is never below 8 * bytesLeft / codeSize
  // and cannot overflow for any real file size.
  const uint64_t maxCodes = 8 * (bytesLeft / codeSize + 1);
  return pixels / kMaxPixelsPerCode <= maxCodes;
}

}  // namespace

PictureRead ReadGif(const std::string& fileName, PictureBuffer& buffer) {
  CheckDecoderMemory();
  const GifImage image = ReadUpToImage(fileName, true);
  // A picture without pixels leaves nothing to work on after the reader.
  if (image.Width == 0 || image.Height == 0) FatalError(fileName + " has a width or height of 0.");

  auto decoder = std::make_unique<LzwDecoder>();
  StartDecoder(fileName, *decoder, image.RootMask);
  // Refused before the picture's memory is taken.
  if (!DataCanCodePicture(InputFileSize() - InputOffset(), decoder->InitialCodeSize,
                          uint64_t{image.Width} * image.Height)) {
    PictureEndsEarly(fileName);
  }
  AllocPicture(buffer, image.Width, image.Height);
  // Rows the data never reaches stay index 0.
  const std::vector<uint32_t> order = RowOrder(image.Height, image.Interlaced);
  for (uint32_t k = 0; k < image.Height && !(decoder->Finished && decoder->StackCount == 0); ++k) {
    DecodeRow(fileName, *decoder, buffer.Rows[order[k]], image.Width);
    if (!JobSettings.Quiet) ProgressUpdate(k, image.Height);
  }
  return {image.Width, image.Height, kLayoutIndexed};
}

PictureShape ReadGifSize(const std::string& fileName) {
  CheckDecoderMemory();
  const GifImage image = ReadUpToImage(fileName, false);
  return {image.Width, image.Height, true};
}
