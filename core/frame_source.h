// What the stages hand each other for one output frame: the composed frame
// with the part of it that was drawn into, and the producers that make frame
// i on request, so that a writer or the palette scan never needs to know how
// a frame is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/picture_buffer.h"

// Inclusive rectangle of a composed frame that was drawn into;
// (-1, -1, -1, -1) when nothing was. The composition keeps it inside the frame.
struct DrawnRectangle {
  int32_t Left = -1;
  int32_t Top = -1;
  int32_t Right = -1;
  int32_t Bottom = -1;
};

// The names of the pictures a frame was made from, for the still files
// named after them: kept with the frame, since the pictures of the next
// frame may be loaded before this one is written.
struct FrameNames {
  std::string FirstGroup;   // the first layer's first group's picture
  std::string SourceGroup;  // the picture of the group "/FO" names
};

// A composed output frame, owned by the composition until the next frame.
struct ComposedFrame {
  PictureBuffer& Picture;  // 4 bytes per pixel, or palette indices when ColourMapped
  const DrawnRectangle& Drawn;
  bool ColourMapped = false;
  // The palette the frame's pictures were loaded with: what its indices
  // stand for. Set by the composition to its loads' palette, which the next
  // composition's loads change, like the frame itself.
  const InputColours* Colours = nullptr;
};

// Composes output frame `index` (0-based); the frame lasts until the next call.
using ComposedFrameSource = std::function<ComposedFrame(uint32_t index)>;

// Produces output frame `index` (0-based) into `frame`, which it allocates in
// the output pixel form: palette indices, 15-bit words or blue, green, red,
// one row per output row.
using FrameSource = std::function<void(uint32_t index, PictureBuffer& frame)>;
