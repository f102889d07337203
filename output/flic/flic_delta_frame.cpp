// Every frame after the first, and the ring frame that turns the last frame
// back into the first: the change from the frame before.
#include <cstdint>
#include <utility>

#include "core/console_messages.h"
#include "core/output_buffer.h"
#include "output/flic/chunk_encoders.h"
#include "output/flic/flic_frame_parts.h"
#include "output/flic/flic_frame_writer.h"
#include "output/flic/flic_variant.h"

namespace {

// With an exact-frame interval, every frame whose index it divides (and so
// always the ring frame, index 0) is coded without tolerance, so errors
// cannot pile up beyond it.
uint32_t ToleranceOfFrame(const FlicWriterState& flic) {
  if (flic.FullFrameInterval == 0) return flic.Tolerance;
  return int64_t{flic.FrameIndex} % flic.FullFrameInterval == 0 ? 0 : flic.Tolerance;
}

// WORD_DELTA covers whole words only, so in an 8-bit FLC of odd width the
// last column lies outside every delta. A frame that changes it is written
// as a whole picture, or a player would keep the old column.
bool LastColumnChanged(const FlicWriterState& flic) {
  if (flic.BytesPerPixel != 1 || flic.Width % 2 == 0) return false;
  const uint32_t last = flic.Width - 1;
  for (uint32_t y = 0; y < flic.Height; ++y)
    if (flic.Current.Rows[y][last] != flic.Previous.Rows[y][last]) return true;
  return false;
}

// Returns the number of rows that carry packets (WORD_DELTA, PIXEL_DELTA).
uint16_t EncodeDelta(FlicWriterState& flic) {
  switch (flic.Variant) {
    case FlicVariant::Fli:
      EncodeLineDelta(flic.Previous, flic.Current, flic.Line, flic.Spool);
      return 0;
    case FlicVariant::Flc:
    case FlicVariant::Flx: return EncodeWordDelta(flic.Previous, flic.Current, flic.Line, flic.Spool);
    case FlicVariant::Flh:
    case FlicVariant::Flt:
      return EncodePixelDelta(flic.Previous, flic.Current, flic.BytesPerPixel, flic.ActiveTolerance, flic.Line,
                              flic.Spool);
  }
  return 0;
}

void WriteWholePictureFrame(FlicWriterState& flic) {
  const ChunkHeader picture = EncodeWholePicture(flic);
  WriteFrameHeader(kFrameHeaderSize + picture.Size, 1);
  WritePictureChunk(flic, picture);
}

void WriteDeltaChunkFrame(FlicWriterState& flic, uint16_t rowsWithPackets) {
  const uint16_t type = FlicDeltaChunkType(flic.Variant);
  // WORD_DELTA and PIXEL_DELTA carry the count of rows with packets in front.
  const bool counted = type != LINE_DELTA;
  const uint32_t chunkSize = flic.Spool.Total + kChunkHeaderSize + (counted ? 2 : 0);
  WriteFrameHeader(kFrameHeaderSize + chunkSize, 1);
  WriteChunkHeader({chunkSize, type});
  if (counted) {
    uint8_t count[2];
    StoreFlicWord(count, rowsWithPackets);
    OutputBlock(count, sizeof count);
  }
  CopyOutChunkSpool(flic.Spool);
}

}  // namespace

void WriteDeltaFrame(FlicWriterState& flic) {
  flic.ActiveTolerance = ToleranceOfFrame(flic);
  if (LastColumnChanged(flic)) {
    WriteWholePictureFrame(flic);
  } else {
    const uint16_t rowsWithPackets = EncodeDelta(flic);
    if (flic.Spool.Total == 0) {
      WriteFrameHeader(kFrameHeaderSize, 0);  // nothing changed
    } else if (flic.BytesPerPixel == 1 && flic.Spool.Total >= flic.RawFrameSize) {
      // Only 8-bit deltas give way to the whole picture when they save nothing.
      DiscardChunkSpool(flic.Spool);
      WriteWholePictureFrame(flic);
    } else {
      WriteDeltaChunkFrame(flic, rowsWithPackets);
    }
  }
  PollEscape();
  // The frame just written, with its pixels within tolerance put back to the
  // older values, is what a player now shows.
  std::swap(flic.Current, flic.Previous);
}
