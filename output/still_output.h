// What the still writers share around their pixels: the check of the frame
// they are handed and the " Saving " line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/picture_buffer.h"

// The frame must hold what the writer reads: `frameBytesPerPixel` bytes per
// pixel (1 for indices, 4 for true colour) at width x height.
void CheckStillFrame(const PictureBuffer& frame, uint32_t width, uint32_t height, uint32_t frameBytesPerPixel,
                     std::string_view format);

// " Saving NAME, " and "0%" after the frame label, and the closing "100%".
// These lines show also in quiet mode.
void BeginSavingLine(const std::string& name);
void EndSavingLine();
