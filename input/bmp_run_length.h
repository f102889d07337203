// Run-length compressed BMP pixels (8-bit and 4-bit indices), decoded into
// the rows of a colour-mapped picture.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture_buffer.h"

// Decodes the codes from the read position on into `buffer`, which holds
// zeroed rows of one index per pixel; the first row decoded is the bottom
// one. Pixels the codes never set stay index 0; pixels beyond the right edge
// or above the top are dropped. A file that ends before the end-of-picture
// code and before the top row is done ends the run, naming the file.
void DecodeBmpRunLength(const std::string& fileName, uint32_t bitsPerIndex, PictureBuffer& buffer);
