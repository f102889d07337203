// PNG pictures of every colour type, bit depth and interlace method, decoded
// by libspng.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer. A palette picture without transparent entries stays
// colour-mapped, its palette in `palette`; every other picture becomes
// 4-byte pixels with its alpha (255 when it has none), 16-bit samples reduced
// to 8 bits. Gamma and colour-profile chunks are not applied. `fileName` is
// used in messages.
PictureRead ReadPng(const std::string& fileName, PictureBuffer& buffer, InputColours& palette);
// The size from the signature and the IHDR chunk alone.
PictureShape ReadPngSize(const std::string& fileName);
