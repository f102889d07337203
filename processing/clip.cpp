/*
 * Crops a picture by cutting each axis to a span inside it with KeptSpan, then copying what is
 * left into a new buffer that replaces the old one.
 */
#include "processing/clip.h"

#include <algorithm>
#include <cstring>

#include "core/fatal_error.h"

namespace {

constexpr int16_t kToEdge = -1;

// The part [start, start + length) of [0, size) that the clip keeps; a length
// of -1 reaches to the end.
void KeptSpan(int32_t size, int32_t start, int32_t length, int32_t& first, int32_t& end) {
  // For size 100, start -10 with length 30 keeps 0 to 19, and start 150 gives first = end = 100,
  // an empty span that ClipPicture rejects.
  int64_t last = length == kToEdge ? size : int64_t{start} + length;
  first = std::clamp(start, 0, size);
  end = static_cast<int32_t>(std::clamp<int64_t>(last, first, size));
}

}  // namespace

void ClipPicture(PictureBuffer& picture, int32_t& width, int32_t& height, int16_t x, int16_t y, int16_t w,
                 int16_t h) {
  if (x == 0 && y == 0 && w == kToEdge && h == kToEdge) return;
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  KeptSpan(width, x, w, left, right);
  KeptSpan(height, y, h, top, bottom);
  if (right <= left || bottom <= top) FatalError("The clip area leaves nothing of the picture.");
  if (left == 0 && top == 0 && right == width && bottom == height) return;

  // The width cannot be 0 here, because an empty span has already ended the run.
  const uint32_t pixelBytes = picture.BytesPerRow / static_cast<uint32_t>(width);
  const int32_t newWidth = right - left;
  const int32_t newHeight = bottom - top;
  PictureBuffer clipped;
  AllocPicture(clipped, static_cast<uint32_t>(newWidth) * pixelBytes, static_cast<uint32_t>(newHeight));
  for (int32_t r = 0; r < newHeight; ++r)
    std::memcpy(clipped.Rows[r], picture.Rows[top + r] + static_cast<size_t>(left) * pixelBytes, clipped.BytesPerRow);
  MovePicture(picture, clipped);
  width = newWidth;
  height = newHeight;
}
