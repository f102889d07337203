// The speed of the output animation taken from an animated GIF or a video
// clip when "/S" does not give one.
#pragma once

#include <cstdint>
#include <vector>

#include "input/reader_context.h"

// The most common of the frame delays; among equally common delays, the one
// that comes first in the animation.
uint32_t MostCommonDelay(const std::vector<uint32_t>& delaysMs);

// When "/S" was not given, the output is a flic or an animated GIF and the
// first picture of layer 0 is a frame of an animated GIF or of a video clip:
// JobSettings.Speed becomes its most common frame delay (in ms, or in 1/70 s
// for an FLI) and the console says so. Runs once the output size is settled.
void TakeSpeedFromSource(ReaderContext& readers);
