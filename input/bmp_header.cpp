/*
 * Turns the first bytes of a picture file into a BmpHeader and decides whether its pixels can be
 * decoded. The bytes come from a sequential read position that the functions share, so order
 * matters: ReadBmpHeaders first, then CheckBmpHeader on its result, then, for bit fields,
 * ReadBmpMasks, which takes up where the header ended. Multi-byte fields are assembled byte by
 * byte, so neither host byte order nor alignment matters. Input that is refused goes to FatalError
 * instead of being reported to the caller.
 */
#include "input/bmp_header.h"

#include <array>

#include "core/fatal_error.h"
#include "core/input_buffer.h"

namespace {

constexpr uint32_t kLongestHeaderBytes = 124;
constexpr uint32_t kHeaderSizeBytes = 4;
// The headers with colour masks after the 40-byte fields: red, green and
// blue from 52 bytes on, alpha too from 56.
constexpr uint32_t kRgbMasksHeaderBytes = 52;
constexpr uint32_t kRgbaMasksHeaderBytes = 56;
constexpr uint32_t kMasksOffset = 40;

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit. Bytes 36 04 00 00 (hex) give 0x436, or 1078.
uint32_t DoubleWord(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

// Also a bounds check for ReadBmpHeaders: the accepted sizes run from 12 to 124, so subtracting
// the 4 bytes already read cannot wrap, and the rest fits its buffer.
bool IsKnownHeaderSize(uint32_t size) {
  switch (size) {
    case kOs2HeaderBytes: case 40: case kRgbMasksHeaderBytes: case kRgbaMasksHeaderBytes:
    case kOs2LongHeaderBytes: case 108: case kLongestHeaderBytes:
      return true;
    default:
      return false;
  }
}

// The fields of the 12-byte header; its width and height are unsigned.
void TakeOs2Fields(const uint8_t* info, BmpHeader& header) {
  // Zero-extended 16-bit values cannot be negative, so such a picture is never top-down. The
  // fields this header lacks keep their defaults, which means uncompressed and no masks.
  header.Width = Word(&info[4]);
  header.Height = Word(&info[6]);
  header.Planes = Word(&info[8]);
  header.BitsPerPixel = Word(&info[10]);
}

void TakeFields(const uint8_t* info, BmpHeader& header) {
  // The casts keep the sign: a stored height of FFFFFFFE (hex) becomes -2, two rows with the top
  // one first.
  header.Width = static_cast<int32_t>(DoubleWord(&info[4]));
  header.Height = static_cast<int32_t>(DoubleWord(&info[8]));
  header.Planes = Word(&info[12]);
  header.BitsPerPixel = Word(&info[14]);
  header.Compression = DoubleWord(&info[16]);
  header.ImageSize = DoubleWord(&info[20]);
  // Offsets 24 and 28 hold the resolution, 36 the important colours.
  header.ColoursUsed = DoubleWord(&info[32]);
  // The OS/2 2.x header has fields of its own where the masks would be.
  if (header.HeaderSize >= kRgbMasksHeaderBytes && header.HeaderSize != kOs2LongHeaderBytes) {
    // 52 bytes give 3 masks; 56, 108 and 124 give 4. ReadBmpMasks relies on this count to know how
    // many are still to be read from the file.
    header.MasksInHeader = header.HeaderSize >= kRgbaMasksHeaderBytes ? 4 : 3;
    header.Masks.Red = DoubleWord(&info[kMasksOffset]);
    header.Masks.Green = DoubleWord(&info[kMasksOffset + 4]);
    header.Masks.Blue = DoubleWord(&info[kMasksOffset + 8]);
    if (header.MasksInHeader == 4) header.Masks.Alpha = DoubleWord(&info[kMasksOffset + 12]);
  }
}

std::string CompressionName(const BmpHeader& header) {
  std::string name = "compression " + std::to_string(header.Compression);
  // The OS/2 2.x header numbers its compressions 3 and 4 otherwise.
  if (header.HeaderSize == kOs2LongHeaderBytes) return name;
  if (header.Compression == kBmpJpeg) return name + " (JPEG inside BMP)";
  if (header.Compression == kBmpPng) return name + " (PNG inside BMP)";
  return name;
}

// The compression is known and fits the bits per pixel.
bool CompressionFits(const BmpHeader& header) {
  const uint32_t bits = header.BitsPerPixel;
  switch (header.Compression) {
    case kBmpUncompressed: return true;
    case kBmpRunLength8: return bits == 8;
    case kBmpRunLength4: return bits == 4;
    case kBmpBitFields:
    // Sixteen bits is the least a masked pixel can have here, so compression 3 with 8 bits is
    // known but does not fit, and gets the message that names both values.
    case kBmpAlphaBitFields: return bits >= 16 && header.HeaderSize != kOs2LongHeaderBytes;
    default: return false;
  }
}

// Looks at the number alone, whatever the bits per pixel. The 64-byte header may use 0 to 2, the
// others 0 to 3 and 6.
bool IsKnownCompression(const BmpHeader& header) {
  if (header.HeaderSize == kOs2LongHeaderBytes) return header.Compression <= kBmpRunLength4;
  return header.Compression <= kBmpAlphaBitFields && header.Compression != kBmpJpeg &&
         header.Compression != kBmpPng;
}

}  // namespace

BmpHeader ReadBmpHeaders(const std::string& fileName) {
  std::array<uint8_t, kBmpFileHeaderBytes> file{};
  ReadPictureBytes(fileName, file.data(), file.size());
  if (file[0] != 'B' || file[1] != 'M') FatalError("This is not a DIB (id is not \"BM\").");
  // Offsets 2 and 6 hold the file size and a reserved field.
  BmpHeader header;
  header.DataOffset = DoubleWord(&file[10]);

  std::array<uint8_t, kLongestHeaderBytes> info{};
  // The size field is read alone because it decides how many more bytes belong to the header.
  ReadPictureBytes(fileName, info.data(), kHeaderSizeBytes);
  header.HeaderSize = DoubleWord(&info[0]);
  if (!IsKnownHeaderSize(header.HeaderSize)) {
    FatalError(fileName + ": an information header of " + std::to_string(header.HeaderSize) +
               " bytes cannot be read.");
  }
  // The rest goes in behind the size field, so indexes into info equal offsets in the header. A
  // 40-byte header reads 36 more bytes here.
  ReadPictureBytes(fileName, &info[kHeaderSizeBytes], header.HeaderSize - kHeaderSizeBytes);
  if (header.HeaderSize == kOs2HeaderBytes) TakeOs2Fields(info.data(), header);
  else TakeFields(info.data(), header);
  return header;
}

void CheckBmpHeader(const std::string& fileName, const BmpHeader& header) {
  if (header.Planes != 1) FatalError("ERROR: More than one plane.");
  const uint32_t bits = header.BitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    FatalError(fileName + ": " + std::to_string(bits) + " bits per pixel cannot be read.");
  }
  // This comes before the fit test, which also returns false for unknown numbers and would then
  // blame the bits per pixel.
  if (!IsKnownCompression(header)) FatalError(fileName + ": " + CompressionName(header) + " cannot be read.");
  if (!CompressionFits(header)) {
    FatalError(fileName + ": " + CompressionName(header) + " cannot be read with " + std::to_string(bits) +
               " bits per pixel.");
  }
  // Run-length codes move up the picture (end of line, delta).
  if (IsRunLength(header) && header.Height < 0) {
    FatalError(fileName + ": run-length compressed rows must be stored bottom row first.");
  }
}

BmpMasks ReadBmpMasks(const std::string& fileName, const BmpHeader& header) {
  BmpMasks masks = header.Masks;
  const uint32_t needed = header.Compression == kBmpAlphaBitFields ? 4 : 3;
  // A header with enough masks consumes nothing from the file. With compression 3 and a 56-byte
  // header, the alpha mask it held is returned too.
  if (header.MasksInHeader >= needed) return masks;
  std::array<uint8_t, 16> bytes{};
  // A 40-byte header with compression 3 has 0 of 3 masks, so 12 bytes follow; a 52-byte header
  // with compression 6 has 3 of 4, so 4 bytes follow. The most is 16, the size of the array.
  const uint32_t following = needed - header.MasksInHeader;
  ReadPictureBytes(fileName, bytes.data(), 4 * following);
  uint32_t* const fields[] = {&masks.Red, &masks.Green, &masks.Blue, &masks.Alpha};
  // Filling starts at the first mask the header lacked: with 3 present, i = 0 writes Alpha and
  // leaves the colours alone.
  for (uint32_t i = 0; i < following; ++i) *fields[header.MasksInHeader + i] = DoubleWord(&bytes[4 * i]);
  return masks;
}

bool IsRunLength(const BmpHeader& header) {
  return header.Compression == kBmpRunLength8 || header.Compression == kBmpRunLength4;
}

bool HasBitFields(const BmpHeader& header) {
  return header.Compression == kBmpBitFields || header.Compression == kBmpAlphaBitFields;
}

uint32_t RowCountOf(int32_t height) {
  // Negated in 64 bits because -2147483648 has no positive counterpart in int32_t; it gives
  // 2147483648 rows.
  return height < 0 ? static_cast<uint32_t>(-int64_t{height}) : static_cast<uint32_t>(height);
}
