/*
 * Writes one frame as a complete GIF file. The frame check and the name come before the file is
 * opened; after that the blocks must go out in file order: screen and colour table, descriptor,
 * picture data, trailer.
 */
#include "output/gif_writer.h"

#include <string>

#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/drawn_rows.h"
#include "output/gif_blocks.h"
#include "output/gif_code_stream.h"
#include "output/still_file_name.h"
#include "output/still_output.h"

namespace {

constexpr uint8_t kScreenFlags = 0xD7;  // global table, colour resolution 5, 256 entries
// The low three bits size a local table and count only when bit 7 is set.
constexpr uint8_t kImageFlags = 0x07;   // no local table
constexpr uint8_t kInterlacedFlag = 0x40;

}  // namespace

void WriteGif(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names) {
  const uint16_t width = static_cast<uint16_t>(JobSettings.OutputWidth);
  const uint16_t height = static_cast<uint16_t>(JobSettings.OutputHeight);
  const bool interlace = JobSettings.InterlaceGif;
  CheckStillFrame(frame, width, height, 1, "GIF");
  const std::string name = StillFileName("GIF", frameIndex, names);
  BeginSavingLine(name);

  OpenOutputFile(name);
  WriteGifScreen("GIF87a", kScreenFlags, width, height);
  // The picture covers the whole screen, whatever `drawn` is. The interlace flag must match the
  // row order WriteGifPictureData uses, or a decoder would misplace the rows.
  WriteGifImageDescriptor(DrawnRectangle{0, 0, width - 1, height - 1},
                          static_cast<uint8_t>(kImageFlags | (interlace ? kInterlacedFlag : 0)));
  if (AvailableMemory() < kGifCodeTableBytes) FatalError("Not enough memory for codetable.");
  DrawnRows rows;
  MakeDrawnRows(frame, drawn, width, height, 1, rows);
  WriteGifPictureData(rows.Rows, width, interlace, RunLossyCoding());
  OutputByte(kGifTrailer);
  CloseOutputFile();
  EndSavingLine();
}
