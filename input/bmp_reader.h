// BMP and DIB pictures (one format under two extensions): 1, 4 and 8 bits
// per pixel with a colour table, uncompressed or run-length compressed; 16,
// 24 and 32 bits, uncompressed or in bit fields named by colour masks; rows
// bottom-up or, with a negative height, top-down.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer. Pictures of up to 8 bits stay colour-mapped, their colour
// table in `palette`; the others become 4-byte pixels, and may be
// transparent when they have an alpha mask. `fileName` is used in messages.
PictureRead ReadBmp(const std::string& fileName, PictureBuffer& buffer, InputColours& palette);
// The size from the headers alone.
PictureShape ReadBmpSize(const std::string& fileName);
