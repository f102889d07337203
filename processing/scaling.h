// Rescaling the layer picture ("/SC" smooth, "/SCF" fast) to the layer's
// scale size, or the output size when "/SC" gave none.
#pragma once

#include <cstdint>
#include <span>

#include "core/layers.h"
#include "core/picture_buffer.h"

// Each replaces the layer's LayerPicture (width x height) by its scaled
// version and updates the size. A picture that already has the target size
// is left as it is, and nothing is written.
void ScaleSmooth(Layer& layer, int32_t& width, int32_t& height);
void ScaleFast(Layer& layer, int32_t& width, int32_t& height);

// The 16.16 step through the source for each target pixel when `from`
// pixels become `to`: 65535 / (to / from), rounded. 65535 rather than 65536
// keeps the last target pixel inside the source.
uint32_t FastScaleStep(int32_t from, int32_t to);
// Fills the allocated target (1- or 4-byte pixels, as the source) with the
// source pixel each target pixel falls on.
void ScaleFast(const PictureBuffer& source, int32_t width, int32_t height, PictureBuffer& target,
               int32_t targetWidth, int32_t targetHeight);
// Fills the allocated 4-byte target with the area average of the 4-byte
// source under each target pixel, colours weighted by alpha.
void ScaleSmooth(const PictureBuffer& source, int32_t width, int32_t height, PictureBuffer& target,
                 int32_t targetWidth, int32_t targetHeight);
// One channel of one row, source.size() samples to target.size(): each
// source sample covers `factor` (target / source) target pixels with a ramp
// from itself to the sample after it (the last sample is flat). Shrinking
// adds the covered fractions; enlarging writes the ramp's value at each
// covered pixel's left edge.
void ResampleRow(std::span<const float> source, std::span<float> target, double factor);
