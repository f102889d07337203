// Targa pictures: image types 1, 2, 3, 9, 10 and 11.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture_buffer.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer. `fileName` is used in messages.
void ReadTarga(const std::string& fileName, PictureBuffer& buffer, int16_t& pixelLayout);
// Sets LastPictureWidth and LastPictureHeight from the header only.
void ReadTargaSize(const std::string& fileName);
