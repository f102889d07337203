// One Targa file per output frame.
#pragma once

#include <cstdint>

#include "core/frame_source.h"
#include "output/still_file_name.h"

// Writes output frame `frameIndex`, OutputWidth x OutputHeight, to its still
// file: BytesPerPixel 1 (with Palette as colour map, or grey levels for the
// grey palette), 2, 3 or 4, run-length packets unless "/NC", rows from the
// bottom up with "/BU". Only the drawn rectangle holds pixels; the rest of
// the frame is written as zero pixels.
void WriteTarga(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names);
