// IFF/ILBM pictures of 24 bit planes: a "FORM" of type "ILBM" holding a
// "BMHD" header and a "BODY" of plane rows, uncompressed or ByteRun1.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer of 4-byte pixels. `fileName` is used in messages.
PictureRead ReadIlbm(const std::string& fileName, PictureBuffer& buffer);
// The size from the "BMHD" chunk alone.
PictureShape ReadIlbmSize(const std::string& fileName);
