// Targa pictures: image types 1, 2, 3, 9, 10 and 11.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer. `fileName` is used in messages.
PictureRead ReadTarga(const std::string& fileName, PictureBuffer& buffer, InputColours& palette);
// The size from the header alone.
PictureShape ReadTargaSize(const std::string& fileName);
