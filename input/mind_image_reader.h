// MindImage RLE pictures: a text file of 64 grey levels, run-length coded in
// printable characters, with back references to the last 30 runs.
#pragma once

#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads the picture of the current input file (InputBuffer, at offset 0) into
// an empty buffer of palette indices, and sets `palette` entries 0 to 63
// to the grey levels.
PictureRead ReadMindImage(const std::string& fileName, PictureBuffer& buffer, InputColours& palette);
// The size from the two size codes alone.
PictureShape ReadMindImageSize(const std::string& fileName);
