// Writes the run's frames as one flic animation.
#pragma once

#include "core/frame_source.h"

// The flic output of a run: every frame from `produceFrame`, under the output
// name with the variant's extension. Called once the output size, depth,
// palette and frame count are settled; reads the settings from JobSettings
// and, for 8-bit frames, Palette.
void WriteFlic(const FrameSource& produceFrame);
