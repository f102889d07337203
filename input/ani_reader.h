// One frame of an ANI animation: a 26-byte header, then per frame a run of
// chunks, each a type byte and its data. Frame 0 is a full picture; later
// frames are differences, so a frame is made by decoding from frame 0.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads frame `frame` (0-based) of the current input file into an empty
// buffer: kLayoutIndexed for 256 colours (the palette as earlier pictures
// left it), kLayoutPacked15 for 32768. `fileName` is used in messages.
PictureRead ReadAniFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer);
