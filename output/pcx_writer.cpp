/*
 * Saves a frame as a PCX file: the header, then each row in run-length code, then, for indexed
 * output, the palette. WritePcx codes a whole row into one reused buffer before handing it to the
 * shared output block, which has to be opened first and closed last. Runs are collected per plane
 * and turned into bytes by AppendRun.
 */
#include "output/pcx_writer.h"

#include <string>

#include "colour/palette.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "core/picture_buffer.h"
#include "output/little_endian.h"
#include "output/still_file_name.h"
#include "output/still_output.h"

namespace {

constexpr uint8_t kManufacturer = 0x0A;
constexpr uint8_t kVersion = 5;
constexpr uint8_t kRunLengthEncoding = 1;
constexpr uint8_t kBitsPerPlanePixel = 8;
constexpr uint8_t kRunMark = 0xC0;         // the top two bits set mark a count byte
constexpr uint32_t kLongestRun = 63;       // what the count byte's six bits hold
constexpr uint8_t kPaletteMark = 0x0C;

// The count is 1 to 63, so mark plus count fits a byte. A lone 0xC5 must become 0xC1 0xC5, since a
// reader would take the bare byte for a count of 5.
void AppendRun(uint8_t value, uint32_t count, std::vector<uint8_t>& out) {
  if (count == 1 && value < kRunMark) {
    out.push_back(value);
  } else {
    out.push_back(static_cast<uint8_t>(kRunMark + count));
    out.push_back(value);
  }
}

// 0x0C, then red, green, blue of the 256 entries.
void WritePalette() {
  OutputByte(kPaletteMark);
  OutputBlock(Palette.data(), sizeof(Palette));
}

}  // namespace

std::array<uint8_t, kPcxHeaderSize> PcxHeaderBytes(uint16_t width, uint16_t height, uint8_t planes) {
  std::array<uint8_t, kPcxHeaderSize> header{kManufacturer, kVersion, kRunLengthEncoding, kBitsPerPlanePixel};
  // The header holds the last column and row, not the size: a width of 320 is stored as 319.
  PutWord(&header[8], static_cast<uint16_t>(width - 1));  // xmin, ymin 0
  PutWord(&header[10], static_cast<uint16_t>(height - 1));
  header[65] = planes;
  PutWord(&header[66], width);  // bytes per row and plane
  return header;
}

void AppendPcxPlane(std::span<const uint8_t> plane, std::vector<uint8_t>& out) {
  if (plane.empty()) return;
  uint8_t value = plane[0];
  uint32_t count = 1;
  for (size_t x = 1; x < plane.size(); ++x) {
    // A full run is cut and a new one begins with the same value: 70 equal bytes become 0xFF,
    // value, 0xC7, value.
    if (plane[x] == value && count < kLongestRun) {
      ++count;
      continue;
    }
    AppendRun(value, count, out);
    value = plane[x];
    count = 1;
  }
  // The loop writes a run only when the next one starts, so the last is still pending here.
  AppendRun(value, count, out);
}

void WritePcx(const PictureBuffer& frame, const DrawnRectangle&, uint32_t frameIndex, const FrameNames& names) {
  const uint16_t width = static_cast<uint16_t>(JobSettings.OutputWidth);
  const uint16_t height = static_cast<uint16_t>(JobSettings.OutputHeight);
  const bool indexed = JobSettings.BytesPerPixel == 1;
  CheckStillFrame(frame, width, height, indexed ? 1 : kTrueColourBytes, "PCX");
  const std::string name = StillFileName("PCX", frameIndex, names);
  BeginSavingLine(name);

  OpenOutputFile(name);
  const std::array<uint8_t, kPcxHeaderSize> header = PcxHeaderBytes(width, height, indexed ? 1 : 3);
  OutputBlock(header.data(), header.size());
  std::vector<uint8_t> plane(width);
  std::vector<uint8_t> coded;
  // At worst each byte takes two, in three planes, so the buffer need not grow.
  coded.reserve(size_t{width} * 2 * 3);
  for (uint32_t y = 0; y < height; ++y) {
    coded.clear();
    const uint8_t* row = frame.Rows[y];
    if (indexed) {
      AppendPcxPlane({row, width}, coded);
    } else {
      // Red first, although the pixels hold blue first.
      for (const uint32_t channel : {kRedByte, kGreenByte, kBlueByte}) {
        for (uint32_t x = 0; x < width; ++x) plane[x] = row[size_t{x} * kTrueColourBytes + channel];
        AppendPcxPlane(plane, coded);
      }
    }
    OutputBlock(coded.data(), coded.size());
  }
  if (indexed) WritePalette();
  CloseOutputFile();
  EndSavingLine();
}
