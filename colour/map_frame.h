// Mapping a true-colour frame to the palette, with dithering, or packing it
// into 15-bit or 24-bit pixels.
#pragma once

#include <array>
#include <cstdint>

// Grey weights of red, green and blue for v = 0..255.
extern std::array<std::array<uint8_t, 3>, 256> GreyWeights;

// Replaces CurrentFrame (processing/compose.h) by its mapped or packed form.
void MapFrame();
// The error-diffusion table of Floyd-Steinberg and Sierra Lite.
void StartErrorTable();
void ReleaseErrorTable();
