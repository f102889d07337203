/*
 * Decides which pixels of a frame may keep the palette index they had in the frame before.
 * StartStableFrames empties the state; then, for each frame, MarkStablePixels runs before the
 * mapping and RestoreStablePixels after it, with the same area. The first fills Kept from the
 * saved colours and palette, the second writes the old indices over the new ones and saves the
 * result for the next round. While HasPrevious is false, nothing is kept.
 */
#include "colour/stable_frames.h"

#include <algorithm>
#include <cstring>

#include "colour/palette.h"

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;  // blue, green, red of a 4-byte pixel read as a word

inline uint32_t PixelWord(const uint8_t* pixel) {
  uint32_t word;
  std::memcpy(&word, pixel, sizeof word);
  return word;
}

inline uint32_t SquaredDistance(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const int32_t d = static_cast<int32_t>(a >> shift & 0xFF) - static_cast<int32_t>(b >> shift & 0xFF);
    sum += static_cast<uint32_t>(d * d);
  }
  return sum;
}

// A buffer of the right size keeps its contents, which Reference needs: a kept pixel's colour must
// survive from frame to frame.
void Ensure(PictureBuffer& buffer, uint32_t bytesPerRow, uint32_t rows) {
  if (buffer.Block != nullptr && buffer.BytesPerRow == bytesPerRow && buffer.RowCount == rows) return;
  FreePicture(buffer);
  AllocPicture(buffer, bytesPerRow, rows);
}

}  // namespace

void StartStableFrames(StableFrames& stable, uint32_t tolerance) {
  ReleaseStableFrames(stable);
  stable.Tolerance = tolerance;
}

void ReleaseStableFrames(StableFrames& stable) {
  FreePicture(stable.Reference);
  FreePicture(stable.Indices);
  FreePicture(stable.Kept);
  stable.HasPrevious = false;
}

void MarkStablePixels(StableFrames& stable, const PictureBuffer& frame, const MapArea& area) {
  // Another size makes Ensure replace the buffers, so the old reference colours are gone and
  // nothing can be kept.
  if (stable.HasPrevious && (stable.Mapped.Width != area.Width || stable.Mapped.Rows != area.Rows))
    stable.HasPrevious = false;
  Ensure(stable.Reference, kTrueColourBytes * area.Width, area.Rows);
  Ensure(stable.Kept, area.Width, area.Rows);
  std::array<bool, 256> entryKept{};
  for (size_t i = 0; i < 256; ++i) entryKept[i] = stable.HasPrevious && Palette[i] == stable.PreviousPalette[i];
  const MapArea& before = stable.Mapped;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y];
    uint8_t* reference = stable.Reference.Rows[y];
    uint8_t* kept = stable.Kept.Rows[y];
    std::memset(kept, 0, area.Width);
    // Starts as an empty range, so without a usable frame before no pixel passes the test below
    // and the null index is not read.
    int32_t keepFrom = area.Right + 1;  // columns the frame before mapped too
    int32_t keepTo = area.Right;
    if (stable.HasPrevious && !before.IsEmpty() && y >= before.Top && y <= before.Bottom) {
      keepFrom = std::max(area.Left, before.Left);
      keepTo = std::min(area.Right, before.Right);
    }
    const uint8_t* index = stable.HasPrevious ? stable.Indices.Rows[y] : nullptr;
    for (int32_t x = area.Left; x <= area.Right; ++x) {
      const uint32_t colour = PixelWord(pixel + kTrueColourBytes * x) & kRgbMask;
      uint8_t* own = reference + kTrueColourBytes * x;
      if (x >= keepFrom && x <= keepTo && entryKept[index[x]]) {
        const uint32_t was = PixelWord(own) & kRgbMask;
        // A kept pixel leaves its reference as it was, so slow drift adds up: with tolerance 10,
        // red going 100, 103, 106 gives 9, kept, then 36, a new reference.
        if (colour == was || (stable.Tolerance != 0 && SquaredDistance(colour, was) <= stable.Tolerance)) {
          kept[x] = 1;
          continue;
        }
      }
      std::memcpy(own, pixel + kTrueColourBytes * x, kTrueColourBytes);
    }
  }
}

void RestoreStablePixels(StableFrames& stable, PictureBuffer& indices, const MapArea& area) {
  if (stable.HasPrevious) {
    for (int32_t y = area.Top; y <= area.Bottom; ++y) {
      const uint8_t* kept = stable.Kept.Rows[y];
      const uint8_t* was = stable.Indices.Rows[y];
      uint8_t* index = indices.Rows[y];
      for (int32_t x = area.Left; x <= area.Right; ++x)
        if (kept[x]) index[x] = was[x];
    }
  }
  Ensure(stable.Indices, area.Width, area.Rows);
  // Copied after the restore, so a kept index can last through many frames.
  for (uint32_t y = 0; y < area.Rows; ++y) std::memcpy(stable.Indices.Rows[y], indices.Rows[y], area.Width);
  stable.Mapped = area;
  stable.PreviousPalette = Palette;
  stable.HasPrevious = true;
}
