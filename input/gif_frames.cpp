#include "input/gif_frames.h"

#include <cstring>
#include <filesystem>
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

// What tells one file from another: the full path, and the size and
// modification time, so that a file rewritten under the same name is not
// taken for the old one.
struct GifFileKey {
  std::string Path;
  uint64_t Size = 0;
  int64_t ModifiedTime = 0;  // file clock ticks
};

// The last frame read: its canvas and everything the next image needs.
struct GifFrameCache {
  GifFileKey Key;
  bool Valid = false;            // false while a read is under way
  GifPlayback Play;              // Play.ImagesDrawn is the frame number + 1
  uint64_t NextBlockOffset = 0;  // file offset of the block after the last image
  uint64_t ImagesDecoded = 0;
};

GifFrameCache Cache;

bool SameFile(const GifFileKey& a, const GifFileKey& b) {
  return a.Path == b.Path && a.Size == b.Size && a.ModifiedTime == b.ModifiedTime;
}

GifFileKey KeyOfInputFile() {
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(InputBuffer.Name, error);
  const int64_t ticks = error ? 0 : static_cast<int64_t>(modified.time_since_epoch().count());
  return {std::filesystem::absolute(InputBuffer.Name, error).string(), InputFileSize(), ticks};
}

void CopyPicture(const PictureBuffer& source, PictureBuffer& destination) {
  AllocPicture(destination, source.BytesPerRow, source.RowCount);
  std::memcpy(destination.Block, source.Block, size_t{source.BytesPerRow} * source.RowCount);
}

}  // namespace

PictureRead ReadGifFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer,
                         InputColours& palette) {
  if (AvailableMemory() < kLzwDecoderStateBytes) FatalError("Unable to allocate memory to read GIF file.");
  GifFrameCache& cache = Cache;
  const GifFileKey key = KeyOfInputFile();
  // The same frame again needs no decoding; a later one continues.
  const bool carryOn = cache.Valid && SameFile(cache.Key, key) && cache.Play.ImagesDrawn >= 1 &&
                       cache.Play.ImagesDrawn <= frame + 1;
  // A read that ends half way leaves nothing to carry on from.
  cache.Valid = false;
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
      if (image == 0) FatalError("GIF file has no image block.");
      FatalError(FrameMissingMessage(fileName, image, frame + 1));
    }
    ++cache.ImagesDecoded;
  }
  cache.NextBlockOffset = InputOffset();
  cache.Valid = true;

  CopyPicture(cache.Play.Canvas, buffer);
  return {static_cast<int32_t>(buffer.BytesPerRow / kTrueColourBytes), static_cast<int32_t>(buffer.RowCount),
          kLayoutBgra, cache.Play.MayBeTransparent};
}

void ForgetGifFrames() {
  ReleaseGifPlayback(Cache.Play);
  Cache.Play = GifPlayback{};
  Cache.Key = GifFileKey{};
  Cache.Valid = false;
  Cache.NextBlockOffset = 0;
}

uint64_t GifFrameImagesDecoded() { return Cache.ImagesDecoded; }

std::vector<uint16_t> GifImageDelaysOf(const std::string& path, uint32_t most) {
  if (!OpenInputFile(path)) return {};
  std::vector<uint16_t> delays = WalkGifImageDelays(most);
  CloseInputFile();
  return delays;
}
