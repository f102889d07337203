// Cropping a picture to a rectangle ("/CL" before the groups are merged,
// "/CLP" after scaling).
#pragma once

#include <cstdint>

#include "core/picture_buffer.h"

// Crops a width x height picture to w x h pixels from column x, row y. A w or
// h of -1 reaches to the picture's edge; (0, 0, -1, -1) leaves the picture as
// it is. A rectangle reaching past the picture is cut to it; one that leaves
// nothing of the picture ends the run.
void ClipPicture(PictureBuffer& picture, int32_t& width, int32_t& height, int16_t x, int16_t y, int16_t w,
                 int16_t h);
