/*
 * Serves single frames of a GIF by playing its images onto a cached canvas and copying the result
 * out. ReadGifFrame either resumes at the cached block offset or starts again from the screen
 * header, then draws images until the wanted frame is reached. The cache counts as valid only
 * between completed reads.
 */
#include "input/gif_frames.h"

#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/frame_missing_message.h"
#include "input/gif_blocks.h"
#include "input/gif_canvas.h"
#include "input/gif_lzw.h"
#include "input/reader_state.h"

namespace {

void CopyPicture(const PictureBuffer& source, PictureBuffer& destination) {
  AllocPicture(destination, source.BytesPerRow, source.RowCount);
  // One copy takes all rows, as both blocks have the same row size and count.
  std::memcpy(destination.Block, source.Block, size_t{source.BytesPerRow} * source.RowCount);
}

}  // namespace

PictureRead ReadGifFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, GifFrameCache& cache,
                         InputColours& palette) {
  if (AvailableMemory() < kLzwDecoderStateBytes) FatalError("Unable to allocate memory to read GIF file.");
  const FileKey key = KeyOfInputFile();
  // The same frame again needs no decoding; a later one continues.
  const bool carryOn = cache.Valid && (cache.Key == key) && cache.Play.ImagesDrawn >= 1 &&
                       cache.Play.ImagesDrawn <= frame + 1;
  // A read that ends half way leaves nothing to carry on from.
  cache.Valid = false;
  // With 3 images drawn, frame 5 draws images 3 to 5, frame 2 draws none, and frame 1 starts over
  // because drawn images cannot be undone.
  if (carryOn) {
    SeekInput(cache.NextBlockOffset);
  } else {
    cache.Key = key;
    const GifScreen screen = ReadGifScreen(fileName, palette);
    StartGifPlayback(cache.Play, screen, palette);
  }

  auto decoder = std::make_unique<LzwDecoder>();
  const uint32_t first = cache.Play.ImagesDrawn;
  for (uint32_t image = first; image <= frame; ++image) {
    const GifProgress progress{image - first, frame - first + 1};
    if (!DrawNextGifImage(fileName, cache.Play, *decoder, progress)) {
      // Here `image` is also the number of images the file turned out to hold.
      if (image == 0) FatalError("GIF file has no image block.");
      FatalError(FrameMissingMessage(fileName, image, frame + 1));
    }
    ++cache.ImagesDecoded;
  }
  cache.NextBlockOffset = InputOffset();
  cache.Valid = true;

  // The caller gets a copy because later reads go on drawing on the cached canvas.
  CopyPicture(cache.Play.Canvas, buffer);
  return {static_cast<int32_t>(buffer.BytesPerRow / kTrueColourBytes), static_cast<int32_t>(buffer.RowCount),
          kLayoutBgra, cache.Play.MayBeTransparent};
}

void ForgetGifFrames(GifFrameCache& cache) {
  ReleaseGifPlayback(cache.Play);
  cache.Play = GifPlayback{};
  cache.Key = FileKey{};
  cache.Valid = false;
  cache.NextBlockOffset = 0;
}

std::vector<uint16_t> GifImageDelaysOf(const std::string& path, uint32_t most) {
  // Opens and closes the file itself, whereas ReadGifFrame works on the input file already open.
  if (!OpenInputFile(path)) return {};
  std::vector<uint16_t> delays = WalkGifImageDelays(most);
  CloseInputFile();
  return delays;
}
