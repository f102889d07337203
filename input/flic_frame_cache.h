// The last flic frame decoded, kept so that the next frame of the same file
// continues from it instead of decoding the file again from its start.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/picture_buffer.h"
#include "input/file_key.h"

struct FlicFrameCache {
  FileKey Key;
  int64_t Frame = -1;           // 0-based frame held; -1 when empty
  uint64_t NextFrameOffset = 0; // file offset of the frame after it
  uint32_t BytesPerRow = 0;
  uint32_t RowCount = 0;
  std::vector<uint8_t> Pixels;  // the rows, top row first
  // The palette the frame was decoded with: a later layer may have loaded
  // another one into the palette in between.
  InputColours Palette{};
  // Frames decoded through this cache: each frame read from the cache
  // onwards adds one per frame it had to decode. Kept when it is emptied.
  uint64_t FramesDecoded = 0;
};

// Stores the picture, palette and position of a decoded frame.
void KeepFlicFrame(FlicFrameCache& cache, const FileKey& key, int64_t frame, uint64_t nextFrameOffset,
                   const PictureBuffer& picture, const InputColours& palette);
// Copies the cached rows into a buffer of the same shape and the cached
// palette into `palette`.
void RestoreFlicFrame(const FlicFrameCache& cache, PictureBuffer& picture, InputColours& palette);
// Empties the cache and releases its memory.
void ForgetFlicFrame(FlicFrameCache& cache);
