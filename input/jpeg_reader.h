// JPEG pictures (baseline and progressive; grey, colour, CMYK and YCCK),
// decoded by libjpeg-turbo and turned the way their Exif orientation says.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer as 4-byte pixels, alpha 255. A damaged or cut file ends
// the run with "<fileName> is not a readable JPEG file: <reason>.".
PictureRead ReadJpeg(const std::string& fileName, PictureBuffer& buffer);
// The size as shown: width and height swap for the orientations that turn
// the picture a quarter round.
PictureShape ReadJpegSize(const std::string& fileName);
