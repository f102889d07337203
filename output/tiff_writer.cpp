#include "output/tiff_writer.h"

#include <iterator>
#include <string>
#include <vector>

#include "core/grey_weights.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "core/picture_buffer.h"
#include "output/little_endian.h"
#include "output/still_file_name.h"
#include "output/still_output.h"

namespace {

constexpr uint16_t kTiffMagic = 42;
constexpr uint32_t kDirectoryOffset = 8;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kLongType = 4;
constexpr size_t kEntrySize = 12;

// The count of values is not held here, as it is 1 for each entry in use.
struct TiffEntry {
  uint16_t Tag;
  uint16_t Type;
  uint32_t Value;
};

}  // namespace

std::array<uint8_t, kTiffPixelOffset> TiffHeaderBytes(uint16_t width, uint16_t height) {
  // In ascending tag order, as a directory must be. Strip offsets, rows per
  // strip and strip byte counts are all required in a baseline file: readers
  // warn about a directory without the byte counts.
  const uint32_t stripBytes = uint32_t{width} * height;
  const TiffEntry entries[] = {
      {254, kShortType, 0},                 // new subfile type
      {256, kShortType, width},             // image width
      {257, kShortType, height},            // image length
      {258, kShortType, 8},                 // bits per sample
      {259, kShortType, 1},                 // compression: none
      {262, kShortType, 1},                 // photometric interpretation: black is zero
      {273, kLongType, kTiffPixelOffset},   // strip offsets
      {277, kShortType, 1},                 // samples per pixel
      {278, kLongType, height},             // rows per strip: one strip
      {279, kLongType, stripBytes},         // strip byte counts: every grey byte
  };
  std::array<uint8_t, kTiffPixelOffset> header{'I', 'I'};
  PutWord(&header[2], kTiffMagic);
  PutLong(&header[4], kDirectoryOffset);
  PutWord(&header[8], static_cast<uint16_t>(std::size(entries)));
  uint8_t* entry = &header[10];
  for (const TiffEntry& field : entries) {
    PutWord(entry, field.Tag);
    PutWord(entry + 2, field.Type);
    PutLong(entry + 4, 1);  // count
    PutLong(entry + 8, field.Value);  // a short value takes the first two bytes
    entry += kEntrySize;
  }
  return header;  // the next directory offset after the entries stays 0
}

// Each channel's share is looked up by its value, and the fourth byte is ignored. The three shares
// must add up to no more than 255 to fit the grey byte.
void GreyTiffRow(const uint8_t* row, uint32_t width, uint8_t* grey) {
  for (uint32_t x = 0; x < width; ++x, row += kTrueColourBytes)
    grey[x] = static_cast<uint8_t>(GreyWeights[row[kRedByte]][0] + GreyWeights[row[kGreenByte]][1] +
                                   GreyWeights[row[kBlueByte]][2]);
}

void WriteTiff(const PictureBuffer& frame, const DrawnRectangle&, uint32_t frameIndex, const FrameNames& names) {
  const uint16_t width = static_cast<uint16_t>(JobSettings.OutputWidth);
  const uint16_t height = static_cast<uint16_t>(JobSettings.OutputHeight);
  CheckStillFrame(frame, width, height, kTrueColourBytes, "TIFF");
  const std::string name = StillFileName("TIF", frameIndex, names);
  BeginSavingLine(name);

  OpenOutputFile(name);
  const std::array<uint8_t, kTiffPixelOffset> header = TiffHeaderBytes(width, height);
  OutputBlock(header.data(), header.size());
  std::vector<uint8_t> grey(width);
  for (uint32_t y = 0; y < height; ++y) {
    GreyTiffRow(frame.Rows[y], width, grey.data());
    OutputBlock(grey.data(), grey.size());
  }
  CloseOutputFile();
  EndSavingLine();
}
