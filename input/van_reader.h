// One frame of a VAN animation: a 256-byte header, a palette of 6-bit
// components at 256, and from 1024 on every frame as rows of palette indices.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads frame `frame` (0-based) of the current input file (InputBuffer, at
// offset 0) into an empty buffer of palette indices, and sets all 256
// `palette` entries. `fileName` is used in messages.
PictureRead ReadVanFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer,
                         InputColours& palette);
// The size from the header alone.
PictureShape ReadVanSize(const std::string& fileName);
