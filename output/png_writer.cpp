/*
 * Encodes a frame as PNG through libspng, one row at a time, with the compressed bytes going into
 * the shared output block by way of a callback. WritePng checks the depth and frame size, opens
 * the file, sets up the encoder and then feeds it rows that ConvertPngRow has put into PNG channel
 * order. The file has to be open before encoding starts, because the encoder writes through it,
 * and is closed only after the encoder is released.
 */
#include "output/png_writer.h"

#include <spng.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"

namespace {

constexpr uint8_t kSampleBits = 8;
constexpr uint32_t kPaletteEntries = 256;
constexpr uint32_t kPackedChannelShift = 3;  // 16-bit output keeps the top 5 bits of each channel
constexpr uint32_t kWidenedLowShift = 2;     // a 5-bit value v widens to (v << 3) | (v >> 2)

struct EncoderRelease {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using PngEncoder = std::unique_ptr<spng_ctx, EncoderRelease>;

// Bytes a pixel takes in the file, and the PNG colour type, per output depth.
uint32_t StoredBytes(uint32_t bytesPerPixel) { return bytesPerPixel == 1 ? 1 : bytesPerPixel == 4 ? 4 : 3; }

uint8_t ColourType(uint32_t bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1:  return SPNG_COLOR_TYPE_INDEXED;
    case 4:  return SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    default: return SPNG_COLOR_TYPE_TRUECOLOR;
  }
}

// The encoder's bytes go through the shared write block, whose short writes
// end the run with "Unable to write to disk.".
int WriteToOutputBuffer(spng_ctx* /*context*/, void* /*user*/, void* source, size_t length) {
  OutputBlock(source, length);
  return 0;
}

// The callers go straight on after this, so they rely on FatalError not returning.
void Check(int error) {
  if (error != SPNG_OK) FatalError(std::string("PNG encoder: ") + spng_strerror(error) + ".");
}

// The low bits are filled from the top ones so that full intensity stays full: 255 gives 31, then
// 248 | 7 = 255. A middle value of 135 gives 16, then 128 | 4 = 132.
uint8_t Widened5(uint8_t channel) {
  const uint8_t top = channel >> kPackedChannelShift;
  return static_cast<uint8_t>((top << kPackedChannelShift) | (top >> kWidenedLowShift));
}

void SetPalette(spng_ctx* encoder) {
  spng_plte palette{};
  palette.n_entries = kPaletteEntries;
  for (uint32_t i = 0; i < kPaletteEntries; ++i) {
    palette.entries[i].red = Palette[i][0];
    palette.entries[i].green = Palette[i][1];
    palette.entries[i].blue = Palette[i][2];
  }
  Check(spng_set_plte(encoder, &palette));
}

// The caller owns the returned encoder. The header is set before the palette, which has meaning
// only for the indexed colour type given there.
PngEncoder OpenEncoder(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
  PngEncoder encoder(spng_ctx_new(SPNG_CTX_ENCODER));
  if (encoder == nullptr) FatalError("Unable to allocate memory to write PNG file.");
  spng_ihdr header{};
  header.width = width;
  header.height = height;
  header.bit_depth = kSampleBits;
  header.color_type = ColourType(bytesPerPixel);
  Check(spng_set_ihdr(encoder.get(), &header));
  if (bytesPerPixel == 1) SetPalette(encoder.get());
  Check(spng_set_option(encoder.get(), SPNG_IMG_COMPRESSION_LEVEL, kPngCompressionLevel));
  Check(spng_set_png_stream(encoder.get(), WriteToOutputBuffer, nullptr));
  return encoder;
}

}  // namespace

void ConvertPngRow(const uint8_t* frameRow, uint32_t bytesPerPixel, int32_t left, int32_t right,
                   std::span<uint8_t> out) {
  // The caller reuses one buffer for all rows, so clearing it keeps the previous row's pixels out
  // of the columns that are not drawn.
  std::fill(out.begin(), out.end(), uint8_t{0});
  // WritePng passes 1 and 0 for a row outside the drawn rectangle, which leaves it all zero.
  if (left > right) return;
  // Source and target advance by different pixel sizes: with left = 10 and 3-byte output, writing
  // starts at byte 30 of the row and reading at byte 40 of the frame.
  uint8_t* target = out.data() + size_t{StoredBytes(bytesPerPixel)} * static_cast<uint32_t>(left);
  const uint32_t count = static_cast<uint32_t>(right - left + 1);
  if (bytesPerPixel == 1) {
    std::copy_n(frameRow + left, count, target);
    return;
  }
  const uint8_t* pixel = frameRow + size_t{kTrueColourBytes} * static_cast<uint32_t>(left);
  for (uint32_t x = 0; x < count; ++x, pixel += kTrueColourBytes) {
    switch (bytesPerPixel) {
      // PNG has no 5-bit true colour, so the reduced channels are stored as 8-bit samples.
      case 2:
        *target++ = Widened5(pixel[kRedByte]);
        *target++ = Widened5(pixel[kGreenByte]);
        *target++ = Widened5(pixel[kBlueByte]);
        break;
      case 3:
        *target++ = pixel[kRedByte];
        *target++ = pixel[kGreenByte];
        *target++ = pixel[kBlueByte];
        break;
      default:
        *target++ = pixel[kRedByte];
        *target++ = pixel[kGreenByte];
        *target++ = pixel[kBlueByte];
        *target++ = pixel[kAlphaByte];
        break;
    }
  }
}

void WritePng(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names) {
  const JobSettingsRecord& settings = JobSettings;
  const uint32_t width = static_cast<uint32_t>(settings.OutputWidth);
  const uint32_t height = static_cast<uint32_t>(settings.OutputHeight);
  const uint32_t bytesPerPixel = settings.BytesPerPixel;
  if (bytesPerPixel < 1 || bytesPerPixel > 4)
    FatalError("Invalid PNG color resolution: " + std::to_string(8 * bytesPerPixel) + " bits.");
  const uint32_t frameBytes = bytesPerPixel == 1 ? 1 : kTrueColourBytes;
  // Both limits are minimums: a larger frame passes, and its extra rows and bytes are not read.
  // The test comes before the file is opened, so a mismatch leaves no file begun.
  if (frame.RowCount < height || frame.BytesPerRow < width * frameBytes)
    FatalError("The frame does not match the PNG output's size and depth.");

  const std::string name = StillFileName("PNG", frameIndex, names);
  BeginStatusLine();
  StatusWrite(" Saving " + name + ", ");
  ProgressStart();

  OpenOutputFile(name);
  PngEncoder encoder = OpenEncoder(width, height, bytesPerPixel);
  // No image is passed here. The progressive flag makes libspng expect the pixels row by row from
  // spng_encode_row, and the finalize flag lets the last row complete the file.
  Check(spng_encode_image(encoder.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));

  // Only the drawn rectangle is read from the frame.
  const int32_t left = std::max(drawn.Left, 0);
  // Right and Bottom are inclusive, so the limit is one less than the size: 639 for a width of
  // 640.
  const int32_t right = std::min(drawn.Right, static_cast<int32_t>(width) - 1);
  const int32_t top = std::max(drawn.Top, 0);
  const int32_t bottom = std::min(drawn.Bottom, static_cast<int32_t>(height) - 1);
  std::vector<uint8_t> row(size_t{width} * StoredBytes(bytesPerPixel));
  for (uint32_t y = 0; y < height; ++y) {
    const bool drawnRow = static_cast<int32_t>(y) >= top && static_cast<int32_t>(y) <= bottom;
    // The rows above and below the rectangle still have to be encoded, as the header promises the
    // full height; the empty range 1..0 makes them zero.
    ConvertPngRow(frame.Rows[y], bytesPerPixel, drawnRow ? left : 1, drawnRow ? right : 0, row);
    const int error = spng_encode_row(encoder.get(), row.data(), row.size());
    // The last row finishes the image: libspng then writes the closing chunk.
    if (error != SPNG_OK && !(error == SPNG_EOI && y + 1 == height)) Check(error);
    ProgressUpdate(y, height);
  }
  // Released before the file is closed, because the encoder's callback writes to that file.
  encoder.reset();
  CloseOutputFile();
  ProgressDone();
}
