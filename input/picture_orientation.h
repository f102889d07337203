// Decoded rows placed where an Exif orientation puts them, band by band, so
// a reader can decode straight into the picture whenever the sides stay.
#pragma once

#include <cstdint>

#include "core/picture_buffer.h"
#include "input/exif_orientation.h"

// How the stored picture (width x height) maps onto the shown one. When the
// sides swap, stored column x becomes shown row x and stored row y becomes
// shown column y, before the reversals.
struct OrientationRule {
  bool SwapsSides;
  bool ReversesRows;     // shown rows run from the last to the first
  bool ReversesColumns;  // shown columns run from the last to the first
};

OrientationRule RuleOf(Orientation orientation);

// The shown width and height of a stored picture.
PictureShape OrientedShape(Orientation orientation, int32_t width, int32_t height);

// Reverses the order of a row's 4-byte pixels in place.
void MirrorRow(uint8_t* row, uint32_t width);

// Places a band of stored rows (`count` rows of 4-byte pixels, the first of
// them stored row `top`) into the shown picture of a side-swapping rule;
// `width` and `height` are the stored picture's.
void PlaceSwappedBand(const uint8_t* const* band, uint32_t count, uint32_t top, uint32_t width, uint32_t height,
                      OrientationRule rule, PictureBuffer& picture);
