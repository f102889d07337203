#include "input/flic_frame_cache.h"

#include <cstring>


FlicFrameCache FlicCache;

bool SameFlicFile(const FlicFileKey& a, const FlicFileKey& b) {
  return a.Path == b.Path && a.Size == b.Size && a.ModifiedTime == b.ModifiedTime;
}

void KeepFlicFrame(const FlicFileKey& key, int64_t frame, uint64_t nextFrameOffset, const PictureBuffer& picture,
                   const InputColours& palette) {
  FlicCache.Key = key;
  FlicCache.Frame = frame;
  FlicCache.NextFrameOffset = nextFrameOffset;
  FlicCache.BytesPerRow = picture.BytesPerRow;
  FlicCache.RowCount = picture.RowCount;
  FlicCache.Pixels.resize(size_t{picture.BytesPerRow} * picture.RowCount);
  for (uint32_t y = 0; y < picture.RowCount; ++y) {
    std::memcpy(FlicCache.Pixels.data() + size_t{y} * picture.BytesPerRow, picture.Rows[y], picture.BytesPerRow);
  }
  FlicCache.Palette = palette;
}

void RestoreFlicFrame(PictureBuffer& picture, InputColours& palette) {
  const uint32_t rows = picture.RowCount < FlicCache.RowCount ? picture.RowCount : FlicCache.RowCount;
  const uint32_t bytes = picture.BytesPerRow < FlicCache.BytesPerRow ? picture.BytesPerRow : FlicCache.BytesPerRow;
  for (uint32_t y = 0; y < rows; ++y) {
    std::memcpy(picture.Rows[y], FlicCache.Pixels.data() + size_t{y} * FlicCache.BytesPerRow, bytes);
  }
  palette = FlicCache.Palette;
}

void ForgetFlicFrame() {
  FlicCache = FlicFrameCache{};
}
