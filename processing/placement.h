// Where a layer's picture goes in the output frame: its keyed position
// ("/LOC") at this frame, measured from the placement base ("/LT", "/LB",
// "/LL", "/LR", centre by default).
#pragma once

#include <cstdint>

#include "core/layers.h"

struct PixelPosition {
  int32_t X = 0;
  int32_t Y = 0;
};

struct RealPosition {
  float X = 0.0f;
  float Y = 0.0f;
};

// The position the layer's keys give at output frame i of the run, before
// the placement base.
RealPosition KeyedPosition(const Layer& layer, uint32_t frame, uint32_t frameCount);
// The keyed position measured from the placement base for a width x height
// picture in the output frame.
RealPosition BasedPosition(const Layer& layer, RealPosition keyed, int32_t width, int32_t height);
// Places the layer's LayerPicture (width x height) for output frame i: its
// whole-pixel position; ShiftPicture moves the picture by the fraction, which
// may grow the size (`opaque` as for ShiftPicture).
PixelPosition PlaceLayer(Layer& layer, uint32_t frame, int32_t& width, int32_t& height, bool opaque);
