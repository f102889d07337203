#include "input/bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/pixel_rows.h"
#include "input/reader_state.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;     // the fields this reader uses
constexpr uint32_t kV4HeaderBytes = 108;    // the 40-byte header + colour masks and colour space
constexpr uint32_t kV5HeaderBytes = 124;    // the 108-byte header + rendering intent and profile
constexpr uint32_t kColourTableEntries = 256;
constexpr uint32_t kColourTableEntryBytes = 4;  // blue, green, red, reserved
constexpr uint32_t kRowAlignment = 4;       // rows are padded to a multiple of 4 bytes
constexpr uint8_t kOpaque = 255;

// The file header and the 40-byte information header, little-endian.
struct BmpHeader {
  uint8_t Id[2] = {};            // "BM"
  uint32_t DataOffset = 0;       // file offset of the first pixel row
  uint32_t HeaderSize = 0;       // bytes of the information header
  int32_t Width = 0;             // pixels
  int32_t Height = 0;            // rows; negative when the top row is stored first
  uint16_t Planes = 0;
  uint16_t BitsPerPixel = 0;
  uint32_t Compression = 0;      // 0: none
  uint32_t ImageSize = 0;        // bytes of pixel data with padding, or 0
  uint32_t ColoursUsed = 0;      // colour table entries, 0 for all
};

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t DoubleWord(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

// Reads both headers; a file that is not a BMP ends the run before anything
// else is read.
BmpHeader ReadHeaders() {
  std::array<uint8_t, kFileHeaderBytes> file{};
  ReadBuffered(file.data(), file.size());
  BmpHeader header;
  header.Id[0] = file[0];
  header.Id[1] = file[1];
  if (header.Id[0] != 'B' || header.Id[1] != 'M') FatalError("This is not a DIB (id is not \"BM\").");
  // Offsets 2 and 6 hold the file size and a reserved field.
  header.DataOffset = DoubleWord(&file[10]);

  std::array<uint8_t, kInfoHeaderBytes> info{};
  ReadBuffered(info.data(), info.size());
  header.HeaderSize = DoubleWord(&info[0]);
  header.Width = static_cast<int32_t>(DoubleWord(&info[4]));
  header.Height = static_cast<int32_t>(DoubleWord(&info[8]));
  header.Planes = Word(&info[12]);
  header.BitsPerPixel = Word(&info[14]);
  header.Compression = DoubleWord(&info[16]);
  header.ImageSize = DoubleWord(&info[20]);
  // Offsets 24 and 28 hold the resolution, 36 the important colours.
  header.ColoursUsed = DoubleWord(&info[32]);
  return header;
}

// Rows stored, whichever way round.
uint32_t RowCountOf(int32_t height) {
  return height < 0 ? static_cast<uint32_t>(-int64_t{height}) : static_cast<uint32_t>(height);
}

void CheckHeader(const BmpHeader& header) {
  if (header.Planes != 1) FatalError("ERROR: More than one plane.");
  const uint16_t bits = header.BitsPerPixel;
  if (bits != 8 && bits != 16 && bits != 24) FatalError("Only 8-, 16-, and 24-bit DIB/BMPs supported.");
  if (header.Compression != 0) FatalError("DIB/BMP compression not yet supported.");
  // True-colour pictures may carry a colour table for display; it is not read.
  const uint32_t colours = header.ColoursUsed;
  if (bits != 24 && colours != 0 && colours != 16 && colours != 256) {
    FatalError("Incorrect number of palette entries" + std::to_string(colours));
  }
}

// The newer, longer information headers start with the 40-byte one; what
// they add (colour masks, colour space) is passed over.
void SkipHeaderExtension(const BmpHeader& header) {
  if (header.HeaderSize == kV4HeaderBytes || header.HeaderSize == kV5HeaderBytes) {
    SkipBuffered(header.HeaderSize - kInfoHeaderBytes);
  }
}

// All 256 entries are read, whatever the colours-used field says.
void ReadColourTable() {
  std::array<uint8_t, kColourTableEntries * kColourTableEntryBytes> table{};
  ReadBuffered(table.data(), table.size());
  for (uint32_t i = 0; i < kColourTableEntries; ++i) {
    const uint8_t* entry = &table[i * kColourTableEntryBytes];
    InputPalette[i] = {entry[0], entry[1], entry[2], kOpaque};
  }
}

// Bytes from one stored row to the next. Rows are padded to a multiple of 4
// bytes. Files of an older writer pad by (row bytes mod 4) instead, which
// differs when that is 1 or 3; they are known by an image-size field that
// matches their rule and not the standard one.
uint64_t RowStride(uint64_t rowBytes, uint32_t rows, uint32_t imageSize) {
  const uint64_t standard = (rowBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  const uint64_t old = rowBytes + rowBytes % kRowAlignment;
  if (imageSize == old * rows && imageSize != standard * rows) return old;
  return standard;
}

void ConvertRow(uint16_t bits, const uint8_t* stored, uint32_t pixels, uint8_t* target) {
  switch (bits) {
    case 8:  std::memcpy(target, stored, pixels); break;
    case 16: ExpandWord15Row(stored, pixels, target); break;
    case 24: ExpandBgrRow(stored, pixels, target); break;
  }
}

}  // namespace

PictureRead ReadBmp(const std::string& fileName, PictureBuffer& buffer) {
  const BmpHeader header = ReadHeaders();
  CheckHeader(header);
  SkipHeaderExtension(header);
  const bool colourMapped = header.BitsPerPixel == 8;
  if (colourMapped) ReadColourTable();

  const uint64_t position = InputOffset();
  if (header.DataOffset != position) {
    FatalError("Something is wrong. Location should be " + std::to_string(header.DataOffset) + " but is " +
               std::to_string(position) + ".");
  }

  // Nothing after the reader can work on a picture without pixels.
  if (header.Width == 0 || header.Height == 0) FatalError(fileName + " has a width or height of 0.");
  if (header.Width < 0) FatalError(fileName + " has a negative width.");
  const uint32_t width = static_cast<uint32_t>(header.Width);
  const uint32_t rows = RowCountOf(header.Height);
  const bool topRowFirst = header.Height < 0;
  const uint32_t storedPixelBytes = header.BitsPerPixel / 8u;
  const uint32_t pixelBytes = colourMapped ? 1u : 4u;
  if (uint64_t{width} * pixelBytes > std::numeric_limits<uint32_t>::max()) {
    FatalError(fileName + " is too wide.");
  }

  const uint64_t rowBytes = uint64_t{width} * storedPixelBytes;
  const uint64_t stride = RowStride(rowBytes, rows, header.ImageSize);
  // A header can claim far more rows than the file holds: that is found
  // here, before the picture is allocated. The last row needs no padding.
  if (InputFileSize() < position + (rows - 1) * stride + rowBytes) PictureEndsEarly(fileName);

  AllocPicture(buffer, width * pixelBytes, rows);
  std::vector<uint8_t> storedRow(rowBytes);
  for (uint32_t k = 0; k < rows; ++k) {
    if (k > 0) SkipBuffered(stride - rowBytes);
    ReadBuffered(storedRow.data(), storedRow.size());
    uint8_t* target = buffer.Rows[topRowFirst ? k : rows - 1 - k];
    ConvertRow(header.BitsPerPixel, storedRow.data(), width, target);
  }
  return {static_cast<int32_t>(width), static_cast<int32_t>(rows), colourMapped ? kLayoutIndexed : kLayoutBgra};
}

PictureShape ReadBmpSize(const std::string& /*fileName*/) {
  const BmpHeader header = ReadHeaders();
  const uint32_t rows = std::min<uint32_t>(RowCountOf(header.Height), std::numeric_limits<int32_t>::max());
  return {header.Width, static_cast<int32_t>(rows), false};
}
