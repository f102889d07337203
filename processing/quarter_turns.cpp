/*
 * Turns a picture by 90 or 180 degrees by copying its pixels into a newly allocated picture, which
 * then replaces the old one. The pixel size is found once per turn and selects a copy loop
 * compiled for 1 or 4 bytes. Width and height must describe the picture on entry, because that
 * test compares the row length with the width.
 */
#include "processing/quarter_turns.h"

#include <cstring>
#include <utility>

#include "processing/pixel_math.h"

namespace {

// Each target row is filled in order from one source column, so the writes
// stay contiguous. kBytes is the pixel size: 1 (palette indices) or 4.
template <uint32_t kBytes>
void TurnQuarterRows(const PictureBuffer& picture, PictureBuffer& turned, uint32_t w, uint32_t h, bool clockwise) {
  // The old width is the number of new rows. Clockwise, the new top left pixel is the old bottom
  // left one; anticlockwise, it is the old top right one.
  for (uint32_t row = 0; row < w; ++row) {
    uint8_t* out = turned.Rows[row];
    // Clockwise, new (c, row) is old (row, H - 1 - c); anticlockwise, old (W - 1 - row, c).
    const size_t column = static_cast<size_t>(clockwise ? row : w - 1 - row) * kBytes;
    for (uint32_t c = 0; c < h; ++c, out += kBytes)
      std::memcpy(out, picture.Rows[clockwise ? h - 1 - c : c] + column, kBytes);
  }
}

template <uint32_t kBytes>
void TurnHalfRows(const PictureBuffer& picture, PictureBuffer& turned, uint32_t w, uint32_t h) {
  for (uint32_t y = 0; y < h; ++y) {
    // Starts at the last pixel of the mirrored row and walks backwards while the target is filled
    // forwards.
    const uint8_t* in = picture.Rows[h - 1 - y] + static_cast<size_t>(w - 1) * kBytes;
    uint8_t* out = turned.Rows[y];
    for (uint32_t x = 0; x < w; ++x, out += kBytes, in -= kBytes) std::memcpy(out, in, kBytes);
  }
}

void TurnQuarter(PictureBuffer& picture, int32_t& width, int32_t& height, bool clockwise) {
  // Must come before the swap below, while width still matches BytesPerRow.
  const bool indices = HoldsPaletteIndices(picture, width);
  const uint32_t w = static_cast<uint32_t>(width);
  const uint32_t h = static_cast<uint32_t>(height);
  PictureBuffer turned;
  AllocPicture(turned, h * (indices ? 1 : kTrueColourBytes), w);
  if (indices) TurnQuarterRows<1>(picture, turned, w, h, clockwise);
  else TurnQuarterRows<kTrueColourBytes>(picture, turned, w, h, clockwise);
  MovePicture(picture, turned);
  // Keeps the size in step with the new rows: indices of 300 x 200 now have 200 bytes per row, and
  // a width still at 300 would no longer mark them as indices.
  std::swap(width, height);
}

}  // namespace

void TurnClockwise(PictureBuffer& picture, int32_t& width, int32_t& height) {
  TurnQuarter(picture, width, height, true);
}

void TurnAnticlockwise(PictureBuffer& picture, int32_t& width, int32_t& height) {
  TurnQuarter(picture, width, height, false);
}

// A half turn keeps the row length and both sides, so the two references are only read.
void TurnHalf(PictureBuffer& picture, int32_t& width, int32_t& height) {
  const bool indices = HoldsPaletteIndices(picture, width);
  const uint32_t w = static_cast<uint32_t>(width);
  const uint32_t h = static_cast<uint32_t>(height);
  PictureBuffer turned;
  AllocPicture(turned, picture.BytesPerRow, h);
  if (indices) TurnHalfRows<1>(picture, turned, w, h);
  else TurnHalfRows<kTrueColourBytes>(picture, turned, w, h);
  MovePicture(picture, turned);
}
