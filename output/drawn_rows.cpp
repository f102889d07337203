/*
 * Builds a table of row pointers through which a frame reads as zero outside its drawn rectangle.
 * The pointers lead into the frame, ZeroRow and Copies, so they hold only while those buffers stay
 * in place.
 */
#include "output/drawn_rows.h"

#include <algorithm>
#include <cstring>

void MakeDrawnRows(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t width, uint32_t height,
                   uint32_t bytesPerPixel, DrawnRows& rows) {
  const size_t rowBytes = size_t{width} * bytesPerPixel;
  rows.ZeroRow.assign(rowBytes, 0);
  rows.Rows.assign(height, rows.ZeroRow.data());
  rows.Copies.clear();
  const int32_t left = std::max(drawn.Left, 0);
  // Bounds are inclusive: at width 320 a Right of 400 becomes 319.
  const int32_t right = std::min(drawn.Right, static_cast<int32_t>(width) - 1);
  const int32_t top = std::max(drawn.Top, 0);
  const int32_t bottom = std::min(drawn.Bottom, static_cast<int32_t>(height) - 1);
  if (left > right || top > bottom) return;

  if (left == 0 && right == static_cast<int32_t>(width) - 1) {
    for (int32_t y = top; y <= bottom; ++y) rows.Rows[y] = frame.Rows[y];
    return;
  }
  const size_t drawnBytes = size_t(right - left + 1) * bytesPerPixel;
  const size_t leftBytes = size_t(left) * bytesPerPixel;
  // Sized once before the loop, since growing it later would move the bytes Rows already points
  // at.
  rows.Copies.assign(rowBytes * size_t(bottom - top + 1), 0);
  for (int32_t y = top; y <= bottom; ++y) {
    uint8_t* copy = rows.Copies.data() + rowBytes * size_t(y - top);
    std::memcpy(copy + leftBytes, frame.Rows[y] + leftBytes, drawnBytes);
    rows.Rows[y] = copy;
  }
}
