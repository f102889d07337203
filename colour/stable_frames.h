// Frames of an animation that keep still where the picture keeps still: a
// pixel whose colour has not changed since its index was chosen keeps that
// index, and error diffusion neither changes it nor carries error across it,
// so dither noise does not crawl over still parts of the picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "colour/frame_mapping.h"
#include "core/picture_buffer.h"

// Owned by whoever maps the frames of one animation, one frame after another.
struct StableFrames {
  uint32_t Tolerance = 0;  // squared RGB distance that still counts as unchanged
  bool HasPrevious = false;
  PictureBuffer Reference;  // 4 bytes per pixel: each pixel's colour when its index was chosen
  PictureBuffer Indices;    // the indices of the frame before
  MapArea Mapped{};         // the area the frame before mapped
  std::array<std::array<uint8_t, 3>, 256> PreviousPalette{};
  PictureBuffer Kept;  // this frame: 1 where a pixel keeps its index, else 0
};

void StartStableFrames(StableFrames& stable, uint32_t tolerance);
void ReleaseStableFrames(StableFrames& stable);

// Before `frame` (4 bytes per pixel) is mapped: marks in Kept the pixels of
// `area` that keep their index (the frame before mapped them, their colour
// lies within Tolerance of their reference and Palette still shows their
// index's colour) and makes the colours of the others their new reference.
void MarkStablePixels(StableFrames& stable, const PictureBuffer& frame, const MapArea& area);
// After mapping: the kept pixels get their index back, and the frame's
// indices and Palette are kept for the next frame.
void RestoreStablePixels(StableFrames& stable, PictureBuffer& indices, const MapArea& area);
