/*
 * Saves a frame as a Targa file: the header, the colour map if the form has one, then the rows,
 * packed or plain. The job settings are first gathered into a TargaOutputForm, which the check,
 * the header and the row loop all use, so they agree on size and depth. Each row is converted to
 * pixel values, turned into bytes in a reused buffer and passed to the shared output block.
 */
#include "output/targa_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/targa_packets.h"

namespace {

TargaOutputForm OutputForm() {
  const JobSettingsRecord& settings = JobSettings;
  TargaOutputForm form;
  form.Width = static_cast<uint16_t>(settings.OutputWidth);
  form.Height = static_cast<uint16_t>(settings.OutputHeight);
  form.BytesPerPixel = settings.BytesPerPixel;
  form.Grey = settings.PaletteKind == PaletteKindCode::Grey;
  form.Compress = settings.CompressTga;
  form.BottomUp = settings.BottomUpTga;
  return form;
}

// The frame must hold what the rows are read as: indices for 1-byte output,
// 4-byte pixels otherwise, at the output size.
void CheckFrame(const PictureBuffer& frame, const TargaOutputForm& form) {
  if (form.BytesPerPixel < 1 || form.BytesPerPixel > 4)
    FatalError("Invalid TGA color resolution: " + std::to_string(8 * form.BytesPerPixel) + " bits.");
  const uint32_t frameBytes = form.BytesPerPixel == 1 ? 1 : 4;
  if (frame.RowCount < form.Height || frame.BytesPerRow < uint32_t{form.Width} * frameBytes)
    FatalError("The frame does not match the Targa output's size and depth.");
}

// Palette holds red first but the map is stored blue first: an entry of 10, 20, 30 is written as
// 30, 20, 10.
void WriteColourMap() {
  std::vector<uint8_t> map;
  map.reserve(size_t{kTargaMapEntries} * 3);
  for (const std::array<uint8_t, 3>& entry : Palette) {  // red, green, blue
    map.push_back(entry[2]);
    map.push_back(entry[1]);
    map.push_back(entry[0]);
  }
  OutputBlock(map.data(), map.size());
}

}  // namespace

void WriteTarga(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names) {
  const TargaOutputForm form = OutputForm();
  CheckFrame(frame, form);
  const std::string name = StillFileName("TGA", frameIndex, names);
  BeginStatusLine();
  StatusWrite(" Saving " + name + ", ");
  ProgressStart();

  OpenOutputFile(name);
  const std::array<uint8_t, kTargaHeaderSize> header = TargaHeaderBytes(form);
  OutputBlock(header.data(), header.size());
  if (HasColourMap(form)) WriteColourMap();

  // Only the drawn rectangle is read from the frame.
  const int32_t left = std::max(drawn.Left, 0);
  const int32_t right = std::min(drawn.Right, int32_t{form.Width} - 1);
  const int32_t top = std::max(drawn.Top, 0);
  const int32_t bottom = std::min(drawn.Bottom, int32_t{form.Height} - 1);
  std::vector<uint32_t> pixels(form.Width);
  std::vector<uint8_t> bytes;
  // Room for one packet byte in front of each pixel, which a row's packets cannot exceed.
  bytes.reserve(size_t{form.Width} * (form.BytesPerPixel + 1));
  for (uint32_t r = 0; r < form.Height; ++r) {
    // r counts rows in the file and y rows in the frame: with a height of 200 and bottom-up order,
    // r = 0 reads row 199.
    const int32_t y = static_cast<int32_t>(form.BottomUp ? form.Height - 1 - r : r);
    const bool drawnRow = y >= top && y <= bottom;
    // A row outside the rectangle gets the empty range 1..0 and comes out as zero pixels without
    // the frame being read.
    ConvertTargaRow(frame.Rows[y], form.BytesPerPixel, drawnRow ? left : 1, drawnRow ? right : 0, pixels);
    bytes.clear();
    if (form.Compress) {
      AppendTargaPackets(pixels, form.BytesPerPixel, bytes);
    } else {
      AppendTargaPixels(pixels, form.BytesPerPixel, bytes);
    }
    OutputBlock(bytes.data(), bytes.size());
    // Progress follows the file row, so it rises in either row order.
    ProgressUpdate(r, form.Height);
  }
  CloseOutputFile();
  ProgressDone();
}
