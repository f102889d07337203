#include "input/bmp_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/bmp_header.h"
#include "input/bmp_masks.h"
#include "input/bmp_run_length.h"
#include "input/pixel_rows.h"
#include "input/reader_state.h"

namespace {

constexpr uint32_t kRowAlignment = 4;  // rows are padded to a multiple of 4 bytes
constexpr uint32_t kRunLengthLeastBytes = 2;  // one code
constexpr uint8_t kOpaque = 255;

// How the stored rows become picture rows.
enum class RowForm { Indices, Bytes, Words15, Bgr, Bgrx, Masked };

RowForm RowFormOf(const BmpHeader& header) {
  if (HasBitFields(header)) return RowForm::Masked;
  switch (header.BitsPerPixel) {
    case 1:
    case 4:  return RowForm::Indices;
    case 8:  return RowForm::Bytes;
    case 16: return RowForm::Words15;
    case 24: return RowForm::Bgr;
    default: return RowForm::Bgrx;
  }
}

// The colour table of a colour-mapped picture. It holds the entries the
// colours-used field names (0: one per index), and runs on up to the pixel
// data for at most one entry per index: files that name 16 colours but
// store 256 entries give all 256. Entries it does not hold keep what an
// earlier picture left in the palette. Returns where the table named by the
// header ends.
uint64_t ReadColourTable(const std::string& fileName, const BmpHeader& header, InputColours& palette) {
  const uint64_t start = InputOffset();
  const uint32_t entryBytes = header.HeaderSize == kOs2HeaderBytes ? 3 : 4;  // blue, green, red (, reserved)
  const uint32_t indices = 1u << header.BitsPerPixel;
  const uint32_t named = header.ColoursUsed == 0 ? indices : std::min(header.ColoursUsed, indices);
  const uint64_t end = start + uint64_t{named} * entryBytes;
  if (header.DataOffset < end) return end;
  const uint32_t entries =
      static_cast<uint32_t>(std::min<uint64_t>(indices, (header.DataOffset - start) / entryBytes));
  std::vector<uint8_t> table(size_t{entries} * entryBytes);
  ReadPictureBytes(fileName, table.data(), table.size());
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* entry = &table[size_t{i} * entryBytes];
    palette[i] = {entry[0], entry[1], entry[2], kOpaque};
  }
  return end;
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

void ConvertRow(RowForm form, const BmpHeader& header, const MaskedChannels& channels, const uint8_t* stored,
                uint32_t pixels, uint8_t* target) {
  switch (form) {
    case RowForm::Indices: UnpackIndexRow(stored, pixels, header.BitsPerPixel, target); break;
    case RowForm::Bytes:   std::memcpy(target, stored, pixels); break;
    case RowForm::Words15: ExpandWord15Row(stored, pixels, target); break;
    case RowForm::Bgr:     ExpandBgrRow(stored, pixels, target); break;
    case RowForm::Bgrx:    ExpandBgrxRow(stored, pixels, target); break;
    case RowForm::Masked:  ExpandMaskedRow(stored, pixels, header.BitsPerPixel / 8u, channels, target); break;
  }
}

void ReadUncompressedRows(const BmpHeader& header, const MaskedChannels& channels, uint64_t rowBytes,
                          uint64_t stride, PictureBuffer& buffer) {
  const RowForm form = RowFormOf(header);
  const uint32_t rows = buffer.RowCount;
  const uint32_t width = static_cast<uint32_t>(header.Width);
  const bool topRowFirst = header.Height < 0;
  std::vector<uint8_t> storedRow(rowBytes);
  for (uint32_t k = 0; k < rows; ++k) {
    if (k > 0) SkipBuffered(stride - rowBytes);
    ReadBuffered(storedRow.data(), storedRow.size());
    ConvertRow(form, header, channels, storedRow.data(), width, buffer.Rows[topRowFirst ? k : rows - 1 - k]);
  }
}

}  // namespace

PictureRead ReadBmp(const std::string& fileName, PictureBuffer& buffer, InputColours& palette) {
  const BmpHeader header = ReadBmpHeaders(fileName);
  CheckBmpHeader(fileName, header);
  BmpMasks masks;
  if (HasBitFields(header)) {
    masks = ReadBmpMasks(fileName, header);
    CheckBmpMasks(fileName, masks, header.BitsPerPixel);
  }
  const bool colourMapped = header.BitsPerPixel <= 8;
  const uint64_t headersEnd = colourMapped ? ReadColourTable(fileName, header, palette) : InputOffset();
  if (header.DataOffset < headersEnd) {
    // The headers here take in the masks and the colour table.
    FatalError(fileName + ": the pixel data offset " + std::to_string(header.DataOffset) + " is inside the headers (" +
               std::to_string(headersEnd) + " bytes).");
  }

  // Nothing after the reader can work on a picture without pixels.
  if (header.Width == 0 || header.Height == 0) FatalError(fileName + " has a width or height of 0.");
  if (header.Width < 0) FatalError(fileName + " has a negative width.");
  const uint32_t width = static_cast<uint32_t>(header.Width);
  const uint32_t rows = RowCountOf(header.Height);
  const uint32_t pixelBytes = colourMapped ? 1u : 4u;
  if (uint64_t{width} * pixelBytes > std::numeric_limits<uint32_t>::max()) {
    FatalError(fileName + " is too wide.");
  }

  // A header can claim far more rows than the file holds: that is found
  // here, before the picture is allocated. The last row needs no padding.
  // Run-length codes can leave any part of the picture unset, so they need
  // no more than one code.
  const bool runLength = IsRunLength(header);
  const uint64_t rowBytes = (uint64_t{width} * header.BitsPerPixel + 7) / 8;
  const uint64_t stride = RowStride(rowBytes, rows, header.ImageSize);
  const uint64_t pixelDataBytes = runLength ? kRunLengthLeastBytes : (rows - 1) * stride + rowBytes;
  if (InputFileSize() < header.DataOffset + pixelDataBytes) PictureEndsEarly(fileName);
  SkipBuffered(header.DataOffset - InputOffset());

  AllocPicture(buffer, width * pixelBytes, rows);
  if (runLength) {
    DecodeBmpRunLength(fileName, header.BitsPerPixel, buffer);
  } else {
    ReadUncompressedRows(header, MakeMaskedChannels(masks), rowBytes, stride, buffer);
  }
  return {static_cast<int32_t>(width), static_cast<int32_t>(rows), colourMapped ? kLayoutIndexed : kLayoutBgra,
          masks.Alpha != 0};
}

PictureShape ReadBmpSize(const std::string& fileName) {
  const BmpHeader header = ReadBmpHeaders(fileName);
  const uint32_t rows = std::min<uint32_t>(RowCountOf(header.Height), std::numeric_limits<int32_t>::max());
  return {header.Width, static_cast<int32_t>(rows), false};
}
