// Writes the run's frames as one flic animation.
#pragma once

#include <functional>

#include "driver/picture_buffer.h"

// Produces output frame OutputFrameIndex (driver/frame_loop.h) into `frame`,
// which it allocates: W x B bytes per row and H rows, in the output pixel
// form (palette indices, 15-bit words or blue, green, red).
using FlicFrameSource = std::function<void(PictureBuffer& frame)>;

// The flic output of a run: every frame from the frame loop's per-frame step,
// under the output name with the variant's extension. Called once the output
// size, depth, palette and frame count are settled.
void FlicWriter();
// FlicWriter with frames from another source (the frame loop, or a test).
// Reads the settings from JobSettings and, for 8-bit frames, Palette.
void WriteFlic(const FlicFrameSource& produceFrame);
