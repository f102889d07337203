// GIF87a and GIF89a pictures: the first image of the file, colour-mapped.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the first image of the current input file (InputBuffer, at offset 0)
// into an empty buffer, 1 byte per pixel; its colour table goes to
// InputPalette. `fileName` is used in messages.
PictureRead ReadGif(const std::string& fileName, PictureBuffer& buffer);
// The size of the first image, from the blocks before its data; the colour
// table goes to InputPalette as for a full read.
PictureShape ReadGifSize(const std::string& fileName);
