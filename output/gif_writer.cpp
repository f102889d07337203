#include "output/gif_writer.h"

#include <array>
#include <string>

#include "colour/palette.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/drawn_rows.h"
#include "output/gif_code_stream.h"
#include "output/little_endian.h"
#include "output/still_file_name.h"
#include "output/still_output.h"

namespace {

constexpr uint8_t kScreenFlags = 0xD7;       // global table, colour resolution 5, 256 entries
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kImageFlags = 0x07;        // no local table
constexpr uint8_t kInterlacedFlag = 0x40;
constexpr uint8_t kTrailer = 0x3B;

// The signature, the screen descriptor and the colour table.
void WriteScreen(uint16_t width, uint16_t height) {
  std::array<uint8_t, 13> screen{'G', 'I', 'F', '8', '7', 'a'};
  PutWord(&screen[6], width);
  PutWord(&screen[8], height);
  screen[10] = kScreenFlags;  // then background index 0, aspect 0
  OutputBlock(screen.data(), screen.size());
  OutputBlock(Palette.data(), sizeof(Palette));  // red, green, blue per entry
}

void WriteImageDescriptor(uint16_t width, uint16_t height, bool interlace) {
  std::array<uint8_t, 10> descriptor{kImageSeparator};  // left and top 0
  PutWord(&descriptor[5], width);
  PutWord(&descriptor[7], height);
  descriptor[9] = static_cast<uint8_t>(kImageFlags | (interlace ? kInterlacedFlag : 0));
  OutputBlock(descriptor.data(), descriptor.size());
}

}  // namespace

void WriteGif(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex) {
  const uint16_t width = static_cast<uint16_t>(JobSettings.OutputWidth);
  const uint16_t height = static_cast<uint16_t>(JobSettings.OutputHeight);
  const bool interlace = JobSettings.InterlaceGif;
  CheckStillFrame(frame, width, height, 1, "GIF");
  const std::string name = StillFileName("GIF", frameIndex);
  BeginSavingLine(name);

  OpenOutputFile(name);
  WriteScreen(width, height);
  WriteImageDescriptor(width, height, interlace);
  if (AvailableMemory() < kGifCodeTableBytes) FatalError("Not enough memory for codetable.");
  DrawnRows rows;
  MakeDrawnRows(frame, drawn, width, height, 1, rows);
  WriteGifImageData(rows.Rows, width, interlace, [](const uint8_t* bytes, size_t count) { OutputBlock(bytes, count); });
  OutputByte(kTrailer);
  CloseOutputFile();
  EndSavingLine();
}
