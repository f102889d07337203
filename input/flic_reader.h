// One frame of a flic (FLI, FLC, FLH, FLX, FLT). Later frames hold only the
// changes to the one before, so a frame is made by decoding every frame from
// the start up to it, or from the frame cache when it holds an earlier frame
// of the same file.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// Reads frame `frame` (0-based; the frame count of the header is the ring
// frame) of the current input file into an empty buffer, in the file's own
// pixel size: kLayoutIndexed (8 bits), kLayoutPacked15 (16) or kLayoutBgr
// (24). Colour chunks update `palette`. `fileName` is used in messages.
PictureRead ReadFlicFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer,
                          InputColours& palette);
// The size from the file header alone.
PictureShape ReadFlicSize(const std::string& fileName);

// Frames decoded since the program started: each frame read from the cache
// onwards adds one per frame it had to decode.
extern uint64_t FlicFramesDecoded;
