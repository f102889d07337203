#include "output/flic/flic_frame_parts.h"

#include <array>

#include "core/output_buffer.h"
#include "output/flic/chunk_encoders.h"
#include "output/flic/flic_frame_writer.h"
#include "output/flic/flic_variant.h"
#include "platform/console.h"

namespace {

// The warning is no step of the frame: it stands on a line of its own.
void WarnUncompressed() {
  if (ConsoleColumn() > 1) ConsoleWriteLine();
  ConsoleWriteLine(kUncompressedWarning);
}

}  // namespace

void WriteFrameHeader(uint32_t size, uint16_t chunks) {
  FrameHeader header;
  header.Size = size;
  header.Chunks = chunks;
  std::array<uint8_t, kFrameHeaderSize> bytes{};
  StoreFrameHeader(header, bytes);
  OutputBlock(bytes.data(), bytes.size());
}

void WriteChunkHeader(const ChunkHeader& chunk) {
  std::array<uint8_t, kChunkHeaderSize> bytes{};
  StoreChunkHeader(chunk, bytes);
  OutputBlock(bytes.data(), bytes.size());
}

ChunkHeader EncodeWholePicture(FlicWriterState& flic) {
  const uint16_t type = FlicPictureChunkType(flic.Variant);
  const bool fits = type == BYTE_RUN ? EncodeByteRun(flic.Current, flic.Line, flic.Spool)
                                     : EncodePixelRun(flic.Current, flic.BytesPerPixel, flic.Line, flic.Spool);
  // 8-bit pictures fall back to raw rows when runs save nothing. Rows too
  // wide for a run chunk's packet count fall back at every depth: COPY's
  // size field is 32-bit and readers take its rows as width x depth bytes.
  if (!fits || (flic.BytesPerPixel == 1 && flic.Spool.Total >= flic.RawFrameSize)) {
    DiscardChunkSpool(flic.Spool);
    WarnUncompressed();
    return {static_cast<uint32_t>(flic.RawFrameSize + kChunkHeaderSize), COPY};
  }
  return {static_cast<uint32_t>(flic.Spool.Total + kChunkHeaderSize), type};
}

void WritePictureChunk(FlicWriterState& flic, const ChunkHeader& chunk) {
  WriteChunkHeader(chunk);
  if (chunk.Type != COPY) {
    CopyOutChunkSpool(flic.Spool);
    return;
  }
  for (uint32_t y = 0; y < flic.Current.RowCount; ++y) OutputBlock(flic.Current.Rows[y], flic.Current.BytesPerRow);
}
