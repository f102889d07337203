/*
 * Copies a decoded picture, with its palette and file position, into the cache and back, so that
 * decoding can go on from it.
 */
#include "input/flic_frame_cache.h"

#include <cstring>

void KeepFlicFrame(FlicFrameCache& cache, const FileKey& key, int64_t frame, uint64_t nextFrameOffset,
                   const PictureBuffer& picture, const InputColours& palette) {
  cache.Key = key;
  cache.Frame = frame;
  cache.NextFrameOffset = nextFrameOffset;
  cache.BytesPerRow = picture.BytesPerRow;
  cache.RowCount = picture.RowCount;
  // Rows are packed without gaps: at 320 bytes a row, row 2 starts at byte 640.
  cache.Pixels.resize(size_t{picture.BytesPerRow} * picture.RowCount);
  for (uint32_t y = 0; y < picture.RowCount; ++y) {
    std::memcpy(cache.Pixels.data() + size_t{y} * picture.BytesPerRow, picture.Rows[y], picture.BytesPerRow);
  }
  cache.Palette = palette;
}

void RestoreFlicFrame(const FlicFrameCache& cache, PictureBuffer& picture, InputColours& palette) {
  // The smaller of the two shapes is copied, so neither buffer is overrun.
  const uint32_t rows = picture.RowCount < cache.RowCount ? picture.RowCount : cache.RowCount;
  const uint32_t bytes = picture.BytesPerRow < cache.BytesPerRow ? picture.BytesPerRow : cache.BytesPerRow;
  for (uint32_t y = 0; y < rows; ++y) {
    std::memcpy(picture.Rows[y], cache.Pixels.data() + size_t{y} * cache.BytesPerRow, bytes);
  }
  palette = cache.Palette;
}

void ForgetFlicFrame(FlicFrameCache& cache) {
  // Saved first, because the assignment below resets every field.
  const uint64_t decoded = cache.FramesDecoded;
  cache = FlicFrameCache{};
  cache.FramesDecoded = decoded;
}
