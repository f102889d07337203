// What the readers keep from one picture to the next, in one record owned by
// whoever loads the pictures and handed to every load.
#pragma once

#include "core/picture_buffer.h"

struct ReaderContext {
  // The palette of the pictures loaded: readers of colour-mapped pictures
  // fill it, and entries a file does not define keep what an earlier
  // picture left there.
  InputColours Palette{};
};
