#include "input/pcx_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/reader_state.h"

namespace {

constexpr size_t kHeaderBytes = 128;        // the pixel data start right after it
constexpr uint8_t kRunMark = 0xC0;          // a byte with both top bits set counts a run
constexpr uint8_t kRunCountMask = 0x3F;     // the run's length in the count byte
constexpr uint64_t kLongestRun = 63;
constexpr uint8_t kPaletteMarker = 12;      // the byte before the colour table
constexpr uint32_t kPaletteEntries = 256;   // red, green, blue each
constexpr size_t kPaletteBytes = 1 + kPaletteEntries * 3;  // marker and table, at the end of the file
constexpr uint8_t kOpaque = 255;

// The fields of the 128-byte header this reader uses, little-endian. The
// manufacturer, version and encoding bytes, the resolution and the
// 16-colour palette are not looked at.
struct PcxHeader {
  uint8_t BitsPerPixel = 0;   // per plane
  uint16_t XMin = 0;          // pixel bounds, inclusive
  uint16_t YMin = 0;
  uint16_t XMax = 0;
  uint16_t YMax = 0;
  uint8_t Planes = 0;         // 1: palette indices; 3: red, green, blue lines
  uint16_t BytesPerLine = 0;  // decoded bytes of one plane line
};

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

PcxHeader ReadHeader(const std::string& fileName) {
  std::array<uint8_t, kHeaderBytes> bytes{};
  ReadPictureBytes(fileName, bytes.data(), bytes.size());
  PcxHeader header;
  header.BitsPerPixel = bytes[3];
  header.XMin = Word(&bytes[4]);
  header.YMin = Word(&bytes[6]);
  header.XMax = Word(&bytes[8]);
  header.YMax = Word(&bytes[10]);
  header.Planes = bytes[65];
  header.BytesPerLine = Word(&bytes[66]);
  return header;
}

// The bounds are inclusive; the sizes wrap in 16 bits.
uint16_t WidthOf(const PcxHeader& header) { return static_cast<uint16_t>(header.XMax - header.XMin + 1); }
uint16_t HeightOf(const PcxHeader& header) { return static_cast<uint16_t>(header.YMax - header.YMin + 1); }

// The fewest coded bytes that decode to `count` bytes: a count byte and a
// value per 63 bytes, and what is left over as one run or one literal.
uint64_t LeastCodedBytes(uint64_t count) {
  return 2 * (count / kLongestRun) + std::min<uint64_t>(count % kLongestRun, 2);
}

// The colour table of a one-plane picture is the last 769 bytes of the file.
// Without its marker the file has none, and the palette stays as the last
// picture left it.
void ReadColourTable(InputColours& palette) {
  const uint64_t fileSize = InputFileSize();
  if (fileSize < kHeaderBytes + kPaletteBytes) return;
  SeekInput(fileSize - kPaletteBytes);
  std::array<uint8_t, kPaletteBytes> table{};
  ReadBuffered(table.data(), table.size());
  if (table[0] != kPaletteMarker) return;
  for (uint32_t i = 0; i < kPaletteEntries; ++i) {
    const uint8_t* rgb = &table[1 + 3 * i];
    palette[i] = {rgb[2], rgb[1], rgb[0], kOpaque};
  }
}

// The run-length decoder. A run may go on past the end of a plane line into
// the next line, and past the end of a row into the next row, so what is
// left of it is carried from line to line.
struct LineDecoder {
  const std::string& FileName;  // for the message when the data end early
  uint32_t Pending = 0;         // copies of Value still to be written
  uint8_t Value = 0;
};

// The next byte of the file, taken straight from the read block.
uint8_t NextByte(const LineDecoder& decoder) {
  if (InputBuffer.Position < InputBuffer.Fill) return InputBuffer.Block[InputBuffer.Position++];
  uint8_t byte = 0;
  if (ReadBufferedUpTo(&byte, 1) == 0) PictureEndsEarly(decoder.FileName);
  return byte;
}

// Fills one plane line with decoded bytes.
void DecodeLine(LineDecoder& decoder, std::span<uint8_t> line) {
  const size_t end = line.size();
  size_t x = std::min<size_t>(decoder.Pending, end);
  std::memset(line.data(), decoder.Value, x);
  decoder.Pending -= static_cast<uint32_t>(x);
  while (x < end) {
    const uint8_t code = NextByte(decoder);
    if (code < kRunMark) {
      line[x++] = code;
      continue;
    }
    // A count of 0 writes nothing; the byte after it is a new code.
    const uint32_t count = code & kRunCountMask;
    if (count == 0) continue;
    const uint8_t value = NextByte(decoder);
    const size_t written = std::min<size_t>(count, end - x);
    std::memset(line.data() + x, value, written);
    x += written;
    decoder.Pending = count - static_cast<uint32_t>(written);
    decoder.Value = value;
  }
}

// One decoded plane line. Its storage is never empty, even for a header of
// 0 bytes per line, so the copies from it always have an address.
struct PlaneLine {
  explicit PlaneLine(uint16_t bytesPerLine) : Storage(bytesPerLine + 1u), Bytes(Storage.data(), bytesPerLine) {}
  std::vector<uint8_t> Storage;
  std::span<uint8_t> Bytes;
};

// Each row is one line of palette indices; bytes past the width are padding.
void ReadIndexedRows(LineDecoder& decoder, const PcxHeader& header, PictureBuffer& buffer) {
  PlaneLine line(header.BytesPerLine);
  const size_t pixels = std::min<size_t>(WidthOf(header), line.Bytes.size());
  for (uint32_t y = 0; y < buffer.RowCount; ++y) {
    DecodeLine(decoder, line.Bytes);
    std::memcpy(buffer.Rows[y], line.Bytes.data(), pixels);
  }
}

// Puts one decoded plane line into one channel of a row of 4-byte pixels.
void PutChannel(const uint8_t* line, size_t pixels, uint8_t* row, uint32_t channel) {
  for (size_t x = 0; x < pixels; ++x) row[x * kTrueColourBytes + channel] = line[x];
}

// Each row is three lines: red, green, blue.
void ReadTrueColourRows(LineDecoder& decoder, const PcxHeader& header, PictureBuffer& buffer) {
  static constexpr uint32_t kPlaneChannels[] = {kRedByte, kGreenByte, kBlueByte};
  PlaneLine line(header.BytesPerLine);
  const uint32_t width = WidthOf(header);
  const size_t pixels = std::min<size_t>(width, line.Bytes.size());
  for (uint32_t y = 0; y < buffer.RowCount; ++y) {
    uint8_t* row = buffer.Rows[y];
    for (const uint32_t channel : kPlaneChannels) {
      DecodeLine(decoder, line.Bytes);
      PutChannel(line.Bytes.data(), pixels, row, channel);
    }
    for (uint32_t x = 0; x < width; ++x) row[x * kTrueColourBytes + kAlphaByte] = kOpaque;
    ProgressUpdate(y, buffer.RowCount);
  }
}

}  // namespace

PictureRead ReadPcx(const std::string& fileName, PictureBuffer& buffer, InputColours& palette) {
  const PcxHeader header = ReadHeader(fileName);
  const bool colourMapped = header.Planes == 1;
  if (header.BitsPerPixel != 8 || (header.Planes != 1 && header.Planes != 3)) {
    FatalError("Only 8-bit, and 24-bit PCX files are supported.");
  }
  const uint16_t width = WidthOf(header);
  const uint16_t height = HeightOf(header);
  // Nothing after the reader can work on a picture without pixels.
  if (width == 0 || height == 0) FatalError(fileName + " has a width or height of 0.");

  // A header can claim far more rows than the file holds: that is found
  // here, before the picture is allocated.
  const uint64_t decodedBytes = uint64_t{height} * header.Planes * header.BytesPerLine;
  if (InputFileSize() < kHeaderBytes + LeastCodedBytes(decodedBytes)) PictureEndsEarly(fileName);

  AllocPicture(buffer, (colourMapped ? 1u : kTrueColourBytes) * width, height);
  if (colourMapped) ReadColourTable(palette);
  SeekInput(kHeaderBytes);
  LineDecoder decoder{fileName};
  if (colourMapped) {
    ReadIndexedRows(decoder, header, buffer);
  } else {
    ReadTrueColourRows(decoder, header, buffer);
  }
  return {width, height, colourMapped ? kLayoutIndexed : kLayoutBgra};
}

PictureShape ReadPcxSize(const std::string& fileName) {
  const PcxHeader header = ReadHeader(fileName);
  return {WidthOf(header), HeightOf(header), false};
}
