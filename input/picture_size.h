// The size of a picture without reading its pixels, for the output size
// taken from the first picture.
#pragma once

#include <cstdint>

#include "core/picture_buffer.h"
#include "input/reader_context.h"

// The width and height of entry `index` of the current layer's current
// channel group (whether it is colour-mapped is not read). Writes nothing to
// the console.
PictureShape ReadPictureSize(ReaderContext& context, uint32_t index);
