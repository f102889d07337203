// BMP and DIB pictures (one format under two extensions): uncompressed, 8, 16
// or 24 bits per pixel, rows bottom-up or, with a negative height, top-down.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer. 8-bit pictures stay colour-mapped, their colour table in
// InputPalette. `fileName` is used in messages.
PictureRead ReadBmp(const std::string& fileName, PictureBuffer& buffer);
// The size from the headers alone.
PictureShape ReadBmpSize(const std::string& fileName);
