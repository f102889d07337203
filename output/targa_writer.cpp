#include "output/targa_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "driver/console_messages.h"
#include "driver/fatal_error.h"
#include "driver/job_settings.h"
#include "driver/output_buffer.h"
#include "output/targa_packets.h"
#include "processing/compose.h"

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
void CheckFrame(const TargaOutputForm& form) {
  if (form.BytesPerPixel < 1 || form.BytesPerPixel > 4)
    FatalError("Invalid TGA color resolution: " + std::to_string(8 * form.BytesPerPixel) + " bits.");
  const uint32_t frameBytes = form.BytesPerPixel == 1 ? 1 : 4;
  if (CurrentFrame.RowCount < form.Height || CurrentFrame.BytesPerRow < uint32_t{form.Width} * frameBytes)
    FatalError("The frame does not match the Targa output's size and depth.");
}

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

void WriteTarga() {
  const TargaOutputForm form = OutputForm();
  CheckFrame(form);
  const std::string name = StillFileName("TGA");
  BeginStatusLine();
  StatusWrite(" Saving " + name + ", ");
  ProgressStart();

  OpenOutputFile(name);
  const std::array<uint8_t, kTargaHeaderSize> header = TargaHeaderBytes(form);
  OutputBlock(header.data(), header.size());
  if (HasColourMap(form)) WriteColourMap();

  // Only the drawn rectangle is read from the frame.
  const int32_t left = std::max(DrawnRect.Left, 0);
  const int32_t right = std::min(DrawnRect.Right, int32_t{form.Width} - 1);
  const int32_t top = std::max(DrawnRect.Top, 0);
  const int32_t bottom = std::min(DrawnRect.Bottom, int32_t{form.Height} - 1);
  std::vector<uint32_t> pixels(form.Width);
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t{form.Width} * (form.BytesPerPixel + 1));
  for (uint32_t r = 0; r < form.Height; ++r) {
    const int32_t y = static_cast<int32_t>(form.BottomUp ? form.Height - 1 - r : r);
    const bool drawnRow = y >= top && y <= bottom;
    ConvertTargaRow(CurrentFrame.Rows[y], form.BytesPerPixel, drawnRow ? left : 1, drawnRow ? right : 0, pixels);
    bytes.clear();
    if (form.Compress) {
      AppendTargaPackets(pixels, form.BytesPerPixel, bytes);
    } else {
      AppendTargaPixels(pixels, form.BytesPerPixel, bytes);
    }
    OutputBlock(bytes.data(), bytes.size());
    ProgressUpdate(r, form.Height);
  }
  CloseOutputFile();
  ProgressDone();
}
