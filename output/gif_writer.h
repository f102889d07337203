// One GIF file per output frame.
#pragma once

#include <cstdint>

#include "core/frame_source.h"

// Writes output frame `frameIndex` of palette indices, OutputWidth x
// OutputHeight, as a GIF87a file with Palette as its 256-entry global colour
// table and one image, interlaced with "/IG". Pixels outside the drawn
// rectangle are written as index 0.
void WriteGif(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names);
