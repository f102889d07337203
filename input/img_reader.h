// IMG pictures: a 10-byte header, then rows of 24-bit runs.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer of 4-byte pixels. `fileName` is used in messages.
PictureRead ReadImg(const std::string& fileName, PictureBuffer& buffer);
// The size from the header alone.
PictureShape ReadImgSize(const std::string& fileName);
