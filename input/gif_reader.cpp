#include "input/gif_reader.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "input/gif_blocks.h"
#include "input/gif_canvas.h"
#include "input/gif_lzw.h"
#include "input/reader_state.h"

namespace {

void CheckDecoderMemory() {
  if (AvailableMemory() < kLzwDecoderStateBytes) FatalError("Unable to allocate memory to read GIF file.");
}

GifImage ReadFirstImage(const std::string& fileName, bool reportUnknown, const GifScreen& screen) {
  GifImage image;
  if (!ReadToNextImage(fileName, reportUnknown, screen, image)) FatalError("GIF file has no image block.");
  return image;
}

// An image that fills the whole screen with opaque pixels can be the picture
// itself, its pixels palette indices.
bool CoversScreenOpaquely(const GifScreen& screen, const GifImage& image) {
  return image.Left == 0 && image.Top == 0 && image.Width >= screen.Width && image.Height >= screen.Height &&
         !image.Control.Transparent;
}

// Whether a second image follows, by a walk over the whole file; the read
// position is kept.
bool HasSecondImage() {
  const uint64_t position = InputOffset();
  SeekInput(0);
  const bool second = WalkGifImageDelays(2).size() > 1;
  SeekInput(position);
  return second;
}

// The local table's entries replace those of the global one; the rest keep
// what they held.
void TakeLocalTable(const GifImage& image, InputColours& palette) {
  for (uint32_t i = 0; i < image.LocalEntries; ++i) palette[i] = image.LocalTable[i];
}

// The image as palette indices, its colours in `palette`. Rows the data
// never reaches stay index 0.
PictureRead ReadIndexed(const std::string& fileName, const GifImage& image, LzwDecoder& decoder,
                        PictureBuffer& buffer, InputColours& palette) {
  CheckGifPictureSize(fileName, image.Width, image.Height);
  TakeLocalTable(image, palette);
  StartLzw(fileName, decoder, image.RootMask);
  // Refused before the picture's memory is taken.
  if (!DataCanCodePicture(InputFileSize() - InputOffset(), decoder.InitialCodeSize,
                          uint64_t{image.Width} * image.Height)) {
    PictureEndsEarly(fileName);
  }
  AllocPicture(buffer, image.Width, image.Height);
  const std::vector<uint32_t> order = GifRowOrder(image.Height, image.Interlaced);
  // The decoder may write past a row's end; only its pixels are kept.
  std::vector<uint8_t> row(size_t{image.Width} + kLzwRowSlack);
  for (uint32_t k = 0; k < image.Height && !LzwExhausted(decoder); ++k) {
    const uint32_t decoded = DecodeLzwRow(fileName, decoder, row.data(), image.Width);
    std::memcpy(buffer.Rows[order[k]], row.data(), decoded);
    if (!JobSettings.Quiet) ProgressUpdate(k, image.Height);
  }
  return {image.Width, image.Height, kLayoutIndexed};
}

// Gives the canvas back also when the read ends half way: harnesses that
// read many files in one process catch the end of the run.
struct PlaybackRelease {
  GifPlayback& Play;
  ~PlaybackRelease() { ReleaseGifPlayback(Play); }
};

// The first image drawn on the logical screen, 4 bytes per pixel.
PictureRead ReadOnCanvas(const std::string& fileName, const GifScreen& screen, const GifImage& image,
                         LzwDecoder& decoder, PictureBuffer& buffer, const InputColours& palette) {
  GifPlayback play;
  const PlaybackRelease release{play};
  StartGifPlayback(play, screen, palette);
  DrawGifImage(fileName, play, decoder, image, GifProgress{});
  const PictureRead read{static_cast<int32_t>(play.Canvas.BytesPerRow / kTrueColourBytes),
                         static_cast<int32_t>(play.Canvas.RowCount), kLayoutBgra, play.MayBeTransparent};
  MovePicture(buffer, play.Canvas);
  return read;
}

}  // namespace

PictureRead ReadGif(const std::string& fileName, PictureBuffer& buffer, InputColours& palette) {
  CheckDecoderMemory();
  const GifScreen screen = ReadGifScreen(fileName, palette);
  const GifImage image = ReadFirstImage(fileName, true, screen);
  auto decoder = std::make_unique<LzwDecoder>();
  if (CoversScreenOpaquely(screen, image) && !HasSecondImage())
    return ReadIndexed(fileName, image, *decoder, buffer, palette);
  return ReadOnCanvas(fileName, screen, image, *decoder, buffer, palette);
}

PictureShape ReadGifSize(const std::string& fileName, InputColours& palette) {
  CheckDecoderMemory();
  const GifScreen screen = ReadGifScreen(fileName, palette);
  const GifImage image = ReadFirstImage(fileName, false, screen);
  TakeLocalTable(image, palette);
  uint32_t width = 0;
  uint32_t height = 0;
  GifCanvasSize(screen, image, width, height);
  return {static_cast<int32_t>(width), static_cast<int32_t>(height), CoversScreenOpaquely(screen, image)};
}
