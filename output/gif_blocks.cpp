/*
 * Builds the fixed-layout blocks of a GIF in small stack arrays and passes them to the output
 * buffer. A file needs them in order: the screen with its colour table once, then for each picture
 * a descriptor followed by its data. The global Palette is both the table written and the colours
 * lossy coding compares.
 */
#include "output/gif_blocks.h"

#include <algorithm>
#include <array>

#include "colour/palette.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/gif_code_stream.h"
#include "output/little_endian.h"

namespace {

constexpr uint8_t kImageSeparator = 0x2C;

}  // namespace

void WriteGifScreen(std::string_view signature, uint8_t screenFlags, uint16_t width, uint16_t height) {
  std::array<uint8_t, 13> screen{};
  // A longer signature is cut at six bytes so that it cannot run past its field.
  std::copy_n(signature.begin(), std::min<size_t>(signature.size(), 6), screen.begin());
  PutWord(&screen[6], width);
  PutWord(&screen[8], height);
  screen[10] = screenFlags;
  OutputBlock(screen.data(), screen.size());
  OutputBlock(Palette.data(), sizeof(Palette));  // red, green, blue per entry
}

void WriteGifImageDescriptor(const DrawnRectangle& box, uint8_t imageFlags) {
  std::array<uint8_t, 10> descriptor{kImageSeparator};
  PutWord(&descriptor[1], static_cast<uint16_t>(box.Left));
  PutWord(&descriptor[3], static_cast<uint16_t>(box.Top));
  // Box edges are inclusive: Left 10 and Right 19 make a width of 10.
  PutWord(&descriptor[5], static_cast<uint16_t>(box.Right - box.Left + 1));
  PutWord(&descriptor[7], static_cast<uint16_t>(box.Bottom - box.Top + 1));
  descriptor[9] = imageFlags;
  OutputBlock(descriptor.data(), descriptor.size());
}

void WriteGifPictureData(std::span<const uint8_t* const> rows, uint32_t width, bool interlace,
                         const GifLossyCoding& lossy) {
  WriteGifImageData(
      rows, width, interlace, [](const uint8_t* bytes, size_t count) { OutputBlock(bytes, count); }, lossy);
}

GifLossyCoding RunLossyCoding() { return {JobSettings.LossyLevel, &Palette, -1}; }
