// Exact turns of a picture by multiples of 90 degrees: whole pixels copied,
// so they work on palette indices as well as on 4-byte pixels.
#pragma once

#include <cstdint>

#include "core/picture_buffer.h"

// Each replaces the width x height picture by its turned copy; the quarter
// turns swap width and height.
void TurnClockwise(PictureBuffer& picture, int32_t& width, int32_t& height);
void TurnHalf(PictureBuffer& picture, int32_t& width, int32_t& height);
void TurnAnticlockwise(PictureBuffer& picture, int32_t& width, int32_t& height);
