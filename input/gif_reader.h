// GIF87a and GIF89a pictures: the first image of the file on its logical
// screen.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the first image of the current input file (InputBuffer, at offset 0)
// into an empty buffer. A file of one image that fills the logical screen
// and has no transparent index stays colour-mapped: 1 byte per pixel, its
// colour table in `palette`. Every other file gives the logical screen
// (grown to take in the first image) in 4 bytes per pixel: the image at its
// place, transparent (alpha 0) at its transparent index and wherever it does
// not reach. `fileName` is used in messages.
PictureRead ReadGif(const std::string& fileName, PictureBuffer& buffer, InputColours& palette);
// The size a full read gives, from the blocks up to the first image
// descriptor; the colour tables go to `palette` as for a colour-mapped
// read.
PictureShape ReadGifSize(const std::string& fileName, InputColours& palette);
