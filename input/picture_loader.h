// Every picture enters through LoadPicture: archive member extraction, the
// empty-file check, the reader for its kind, and the normalised pixel layout.
#pragma once

#include <cstdint>
#include <string>

#include "core/layers.h"
#include "core/picture_buffer.h"
#include "input/reader_context.h"

// Loads entry `index` of the current layer's current group into an empty
// buffer: palette indices (the palette in context.Palette) or 4-byte pixels.
PictureShape LoadPicture(ReaderContext& context, uint32_t index, PictureBuffer& buffer);
// The name shown in progress lines for an entry.
std::string DisplayName(const InputEntry& entry);
// Rewrites a 2- or 3-byte-per-pixel buffer as 4 bytes per pixel.
void ExpandPackedPixels(PictureBuffer& buffer, int16_t layout, uint32_t width, uint32_t height);
