// Frame counts of the animations an input specification expands into.
#pragma once

#include <cstdint>

#include "driver/input_list.h"
#include "input/reader_context.h"
#include "platform/files.h"

// The number of frames in a flic, VAN or ANI file, from its header: the
// frame word of a flic (offset 6) or ANI (offset 8); for a VAN the frames
// that fit behind the 1024 bytes of header and palette. For a GIF, its
// images (0 when it shows none); more than 65535 end the run. For a video
// clip, the frames its packets count (the clip stays open in readers.Video).
uint32_t AnimationFrameCount(const FoundFile& file, FileKind kind, ReaderContext& readers);
