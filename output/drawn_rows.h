// The rows of a frame as the writers that honour the drawn rectangle see
// them: pixels outside it read as zero.
#pragma once

#include <cstdint>
#include <vector>

#include "core/frame_source.h"

struct DrawnRows {
  std::vector<const uint8_t*> Rows;  // one per frame row, top first
  std::vector<uint8_t> ZeroRow;
  std::vector<uint8_t> Copies;       // drawn rows with columns outside the rectangle zeroed
};

// Rows of `width` pixels of `bytesPerPixel` bytes for rows 0 .. height - 1.
// Rows outside the rectangle point at one zero row, whole drawn rows into the
// frame, and only rows cut at the sides are copied.
void MakeDrawnRows(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t width, uint32_t height,
                   uint32_t bytesPerPixel, DrawnRows& rows);
