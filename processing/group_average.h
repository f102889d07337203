// Averaging several pictures into one ("/A", "/T", "/X"): colours weighted by
// each picture's weight times its alpha, in 32-bit floats.
#pragma once

#include <cstdint>

#include "core/picture_buffer.h"

// Sums of red, green and blue (each times weight and alpha) and of coverage
// (weight times alpha), one float per pixel, each plane in rows of its own.
struct AveragePlanes {
  PictureBuffer Red;
  PictureBuffer Green;
  PictureBuffer Blue;
  PictureBuffer Coverage;
  int32_t Width = 0;
  int32_t Height = 0;
  float Total = 0.0f;  // the sum of the weights
};

void StartAverage(AveragePlanes& planes, int32_t width, int32_t height);
// Adds a 4-byte picture of the planes' size with the given weight.
void AddToAverage(AveragePlanes& planes, const PictureBuffer& picture, float weight);
// Writes the weighted mean into a new 4-byte picture (released first) and
// releases the planes. Each pixel's alpha is the weighted mean alpha; a
// pixel nothing covers, and every pixel when the weights sum to 0 or less,
// is transparent black.
void FinishAverage(AveragePlanes& planes, PictureBuffer& result);
