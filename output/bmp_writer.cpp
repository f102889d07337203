/*
 * Writes a frame as an uncompressed BMP file, from front to back: headers, the colour table for 8
 * bits, then the rows from the bottom up. WriteBmp takes size and depth from JobSettings, has the
 * drawn rows laid out, and packs each through AppendBmpRow into one reused vector before output.
 * The header's sizes and the packed rows both rest on BmpStoredRowBytes, so they agree.
 */
#include "output/bmp_writer.h"

#include <algorithm>
#include <string>

#include "colour/palette.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "core/picture_buffer.h"
#include "output/drawn_rows.h"
#include "output/little_endian.h"
#include "output/still_file_name.h"
#include "output/still_output.h"

namespace {

constexpr uint32_t kInformationHeaderSize = 40;

// 256 entries blue, green, red, 0.
void WriteColourTable() {
  // Starts as zeros, which leaves the fourth byte of each entry 0. Palette may hold at most 256
  // entries, as 1024 bytes have room for no more.
  std::array<uint8_t, kBmpColourTableSize> table{};
  for (size_t index = 0; index < Palette.size(); ++index) {
    table[index * 4] = Palette[index][2];
    table[index * 4 + 1] = Palette[index][1];
    table[index * 4 + 2] = Palette[index][0];
  }
  OutputBlock(table.data(), table.size());
}

}  // namespace

uint32_t BmpStoredRowBytes(uint32_t width, uint32_t bitsPerPixel) {
  const uint32_t pixelBytes = width * (bitsPerPixel / 8);
  // Rounds up to a multiple of 4: 5 pixels of 24 bits take 15 bytes, and 18 with its low two bits
  // cleared is 16; 4 pixels take 12 and stay 12.
  return (pixelBytes + 3) & ~uint32_t{3};
}

std::array<uint8_t, kBmpHeadersSize> BmpHeaderBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  const uint32_t imageSize = BmpStoredRowBytes(width, bitsPerPixel) * height;
  // Pixels start at 54, or at 54 + 1024 = 1078 behind a colour table. A 5 x 2 picture of 24 bits
  // has 2 * 16 = 32 bytes of pixels and a file size of 86.
  const uint32_t dataOffset = kBmpHeadersSize + (bitsPerPixel == 8 ? kBmpColourTableSize : 0);
  std::array<uint8_t, kBmpHeadersSize> header{'B', 'M'};
  PutLong(&header[2], dataOffset + imageSize);  // file size
  PutLong(&header[10], dataOffset);
  PutLong(&header[14], kInformationHeaderSize);
  PutLong(&header[18], width);
  PutLong(&header[22], height);  // positive: the bottom row comes first
  PutWord(&header[26], 1);       // planes
  PutWord(&header[28], static_cast<uint16_t>(bitsPerPixel));
  PutLong(&header[34], imageSize);  // compression, resolutions and colour counts stay 0
  return header;
}

void AppendBmpRow(const uint8_t* row, uint32_t width, uint32_t bitsPerPixel, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  out.resize(start + BmpStoredRowBytes(width, bitsPerPixel), 0);  // the padding stays zero
  // Taken after the resize, which may move the vector's storage.
  uint8_t* stored = out.data() + start;
  // Source pixels are 4 bytes for 16 bits as well as for 24; only indices are single bytes.
  const uint8_t* const end = row + size_t{width} * (bitsPerPixel == 8 ? 1 : kTrueColourBytes);
  switch (bitsPerPixel) {
    case 8:
      std::copy(row, end, stored);
      break;
    case 16:
      for (const uint8_t* pixel = row; pixel < end; pixel += kTrueColourBytes, stored += 2) {
        // Keeps the top five bits of each colour and leaves the highest bit 0. Red 255, green 128,
        // blue 8 give 31, 16 and 1, so the word is 0x7E01, stored low byte first as 01 7E.
        const uint32_t word =
            ((pixel[kRedByte] >> 3) << 10) | ((pixel[kGreenByte] >> 3) << 5) | (pixel[kBlueByte] >> 3);
        stored[0] = static_cast<uint8_t>(word);
        stored[1] = static_cast<uint8_t>(word >> 8);
      }
      break;
    // 24 bits: the alpha byte is stepped over and not stored.
    default:
      for (const uint8_t* pixel = row; pixel < end; pixel += kTrueColourBytes, stored += 3) {
        stored[0] = pixel[kBlueByte];
        stored[1] = pixel[kGreenByte];
        stored[2] = pixel[kRedByte];
      }
      break;
  }
}

void WriteBmp(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names) {
  const bool dib = JobSettings.OutputFormat == OutputFormatCode::Dib;
  const uint32_t width = static_cast<uint32_t>(JobSettings.OutputWidth);
  const uint32_t height = static_cast<uint32_t>(JobSettings.OutputHeight);
  const uint32_t bitsPerPixel = 8u * JobSettings.BytesPerPixel;
  // The size of a pixel in the frame, not in the file: 16-bit output is also made from 4-byte
  // pixels.
  const uint32_t frameBytes = bitsPerPixel == 8 ? 1 : kTrueColourBytes;
  CheckStillFrame(frame, width, height, frameBytes, dib ? "DIB" : "BMP");
  const std::string name = StillFileName(dib ? "DIB" : "BMP", frameIndex, names);
  BeginSavingLine(name);

  OpenOutputFile(name);
  const std::array<uint8_t, kBmpHeadersSize> header = BmpHeaderBytes(width, height, bitsPerPixel);
  OutputBlock(header.data(), header.size());
  if (bitsPerPixel == 8) WriteColourTable();
  DrawnRows rows;
  MakeDrawnRows(frame, drawn, width, height, frameBytes, rows);
  std::vector<uint8_t> stored;
  // Clearing the vector keeps its capacity, so this one allocation serves every row.
  stored.reserve(BmpStoredRowBytes(width, bitsPerPixel) + 4);
  // Testing before the decrement lets an unsigned y reach row 0 and stop: a height of 3 gives rows
  // 2, 1, 0, and a height of 0 gives none.
  for (uint32_t y = height; y-- > 0;) {
    stored.clear();
    AppendBmpRow(rows.Rows[y], width, bitsPerPixel, stored);
    OutputBlock(stored.data(), stored.size());
  }
  CloseOutputFile();
  EndSavingLine();
}
