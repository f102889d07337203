// Frame 1: the palette and the whole picture, after a place holder for the
// file header.
#include <array>
#include <cstring>

#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/output_buffer.h"
#include "output/flic/flic_frame_parts.h"
#include "output/flic/flic_frame_writer.h"

namespace {

// A colour chunk: header, a packet count of 1, then one packet that skips
// no entry and sets 256 (a count byte of 0 means 256).
constexpr uint32_t kColourChunkSize = kChunkHeaderSize + 4 + kColourChunkDataSize;  // 778
static_assert(kColourChunkSize == 778);

// COLOR_64 components run 0..63.
constexpr int kSixBitShift = 2;

// Taken once frame 1 is made: a palette made per picture belongs to it.
void TakePalette(FlicWriterState& flic) {
  const int shift = flic.Variant == FlicVariant::Fli ? kSixBitShift : 0;
  for (size_t entry = 0; entry < Palette.size(); ++entry)
    for (size_t channel = 0; channel < 3; ++channel)
      flic.PaletteData[entry * 3 + channel] = static_cast<uint8_t>(Palette[entry][channel] >> shift);
}

void WriteColourChunk(const FlicWriterState& flic) {
  const uint16_t type = flic.Variant == FlicVariant::Fli ? COLOR_64 : COLOR_256;
  WriteChunkHeader({kColourChunkSize, type});
  const uint8_t head[4] = {1, 0, 0, 0};  // packet count word 1, skip 0, count 0
  OutputBlock(head, sizeof head);
  OutputBlock(flic.PaletteData.data(), flic.PaletteData.size());
}

}  // namespace

void WriteFirstFrame(FlicWriterState& flic) {
  OpenOutputFile(flic.FileName);
  // Patched by WriteFlicHeader once the file is complete.
  const std::array<uint8_t, kFlicHeaderSize> placeHolder{};
  OutputBlock(placeHolder.data(), placeHolder.size());

  const ChunkHeader picture = EncodeWholePicture(flic);
  const bool withPalette = flic.BytesPerPixel == 1;
  uint32_t frameSize = kFrameHeaderSize + picture.Size;
  if (withPalette) frameSize += kColourChunkSize;
  WriteFrameHeader(frameSize, withPalette ? 2 : 1);
  if (withPalette) {
    TakePalette(flic);
    WriteColourChunk(flic);
  }
  WritePictureChunk(flic, picture);
  PollEscape();

  for (uint32_t y = 0; y < flic.Current.RowCount; ++y)
    std::memcpy(flic.Previous.Rows[y], flic.Current.Rows[y], flic.Current.BytesPerRow);
  flic.SecondFrameOffset = static_cast<uint32_t>(OutputOffset());
}
