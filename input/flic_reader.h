// One frame of a flic (FLI, FLC, FLH, FLX, FLT). Later frames hold only the
// changes to the one before, so a frame is made by decoding every frame from
// the start up to it, or from the frame cache when it holds an earlier frame
// of the same file.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture_buffer.h"
#include "input/flic_frame_cache.h"
#include "input/reader_state.h"

// Reads frame `frame` (0-based; the frame count of the header is the ring
// frame) of the current input file into an empty buffer, in the file's own
// pixel size: kLayoutIndexed (8 bits), kLayoutPacked15 (16) or kLayoutBgr
// (24). Colour chunks update `palette`. `fileName` is used in messages.
// The frame is decoded from the one `cache` holds when that is an earlier
// frame of the same file, and then kept there.
PictureRead ReadFlicFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, FlicFrameCache& cache,
                          InputColours& palette);
// The size from the file header alone.
PictureShape ReadFlicSize(const std::string& fileName);
