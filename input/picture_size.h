// The size of a picture without reading its pixels, for the output size
// taken from the first picture.
#pragma once

#include <cstdint>

// Sets LastPictureWidth and LastPictureHeight from entry `index` of the
// current layer's current channel group. Writes nothing to the console.
void ReadPictureSize(uint32_t index);
