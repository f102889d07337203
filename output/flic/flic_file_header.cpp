// The file header, written last over its place holder: only then are the
// file size and the offset of frame 2 known.
#include <array>

#include "core/output_buffer.h"
#include "output/flic/flic_frame_writer.h"

void WriteFlicHeader(FlicWriterState& flic) {
  FlushOutput();
  const FlicVariantInfo& details = FlicVariantDetails(flic.Variant);
  FlicHeader header;
  header.Size = static_cast<uint32_t>(OutputOffset());
  header.Type = details.Type;
  header.Frames = flic.FrameCount;
  header.Width = static_cast<uint16_t>(flic.Width);
  header.Height = static_cast<uint16_t>(flic.Height);
  header.Depth = details.Depth;
  SetFlicSpeedWord(header, flic.Speed);
  // An FLI leaves both offsets 0: its frames simply follow the header.
  if (flic.Variant != FlicVariant::Fli) {
    header.FirstFrameOffset = kFlicDefaultFirstFrame;
    header.SecondFrameOffset = flic.SecondFrameOffset;
  }
  std::array<uint8_t, kFlicHeaderSize> bytes{};
  StoreFlicHeader(header, bytes);
  SeekOutput(0);
  OutputBlock(bytes.data(), bytes.size());
  CloseOutputFile();
}
