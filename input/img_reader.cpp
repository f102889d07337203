#include "input/img_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/reader_state.h"

namespace {

constexpr size_t kHeaderBytes = 10;
constexpr size_t kRunBytes = 4;       // a count, then blue, green, red
constexpr uint8_t kOpaque = 255;

// The header: big-endian words.
struct ImgHeader {
  uint16_t Width = 0;          // offset 0
  uint16_t Height = 0;         // offset 2
  uint16_t FirstScanLine = 0;  // offset 4; the rows must start at the top
  uint16_t BitsPerPixel = 0;   // offset 8; offset 6 is not used
};

uint16_t BigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }

ImgHeader ReadHeader(const std::string& fileName) {
  std::array<uint8_t, kHeaderBytes> bytes{};
  ReadPictureBytes(fileName, bytes.data(), bytes.size());
  return {BigEndian16(&bytes[0]), BigEndian16(&bytes[2]), BigEndian16(&bytes[4]), BigEndian16(&bytes[8])};
}

// Fills one row from runs. A run that reaches past the row end is cut there,
// and the next run starts the next row. False when the file ends first.
bool ReadRow(uint8_t* row, uint32_t width) {
  uint32_t x = 0;
  while (x < width) {
    std::array<uint8_t, kRunBytes> run{};
    if (ReadBufferedUpTo(run.data(), run.size()) < run.size()) return false;
    const uint32_t count = std::min<uint32_t>(run[0], width - x);
    const uint8_t pixel[kTrueColourBytes] = {run[1], run[2], run[3], kOpaque};
    for (uint32_t i = 0; i < count; ++i, ++x) std::copy(pixel, pixel + kTrueColourBytes, row + x * kTrueColourBytes);
  }
  return true;
}

}  // namespace

PictureRead ReadImg(const std::string& fileName, PictureBuffer& buffer) {
  const ImgHeader header = ReadHeader(fileName);
  if (header.FirstScanLine != 0) FatalError(fileName + " does not start at scanline 0.");
  if (header.BitsPerPixel != 24) FatalError(fileName + " is not a 24-bit IMG file.");
  // Nothing after the reader can work on a picture without pixels.
  if (header.Width == 0 || header.Height == 0) FatalError(fileName + " has a width or height of 0.");

  AllocPicture(buffer, kTrueColourBytes * header.Width, header.Height);
  // A file that ends early leaves the rest of the picture 0.
  for (uint32_t y = 0; y < header.Height && ReadRow(buffer.Rows[y], header.Width); ++y) {
    ProgressUpdate(y, header.Height);
  }
  return {header.Width, header.Height, kLayoutBgra};
}

PictureShape ReadImgSize(const std::string& fileName) {
  const ImgHeader header = ReadHeader(fileName);
  return {header.Width, header.Height, false};
}
