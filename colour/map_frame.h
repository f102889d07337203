// Mapping a true-colour frame to the palette, with dithering, or packing it
// into 15-bit or 24-bit pixels.
#pragma once

#include <array>
#include <cstdint>

// Grey weights of red, green and blue for v = 0..255: GreyWeights[v] is
// (0.30 v, 0.59 v, 0.11 v), each rounded (ties to even).
extern std::array<std::array<uint8_t, 3>, 256> GreyWeights;
void BuildGreyWeights();

// Replaces CurrentFrame (processing/compose.h), 4 bytes per pixel, by its
// palette indices (through the completed colour tree for Optimal,
// OptimalPerPicture and FromFile; by luminance for Grey; by bit selection for
// Fixed332) or, for TrueColour, by 15-bit or 24-bit pixels. Only DrawnRect is
// read; every other output pixel is 0. Dithering follows JobSettings.
void MapFrame();
// The error-diffusion table of Floyd-Steinberg and Sierra Lite, made at the
// start of an output run and released at its end. MapFrame makes it itself
// when it is missing.
void StartErrorTable();
void ReleaseErrorTable();
