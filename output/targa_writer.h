// One Targa file per output frame.
#pragma once

#include "output/still_file_name.h"

// Writes CurrentFrame (processing/compose.h), OutputWidth x OutputHeight, to
// the still file of the current output frame: BytesPerPixel 1 (with Palette
// as colour map, or grey levels for the grey palette), 2, 3 or 4, run-length
// packets unless "/NC", rows from the bottom up with "/BU". Only DrawnRect
// holds pixels; the rest of the frame is written as zero pixels.
void WriteTarga();
