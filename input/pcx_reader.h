// PCX pictures, run-length encoded: 8 bits in one plane (colour-mapped, the
// 256-colour table at the end of the file) or in three planes (true colour).
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer. One-plane pictures stay colour-mapped, their colour table
// in `palette`. `fileName` is used in messages.
PictureRead ReadPcx(const std::string& fileName, PictureBuffer& buffer, InputColours& palette);
// The size from the header alone.
PictureShape ReadPcxSize(const std::string& fileName);
