// The message of a frame asked beyond the end of an animation (an animated
// GIF or a video clip), from the input list and from the readers.
#pragma once

#include <cstdint>
#include <string>

// "NAME has N frames; frame K asked." (K 1-based).
std::string FrameMissingMessage(const std::string& name, uint32_t frames, uint32_t asked);
