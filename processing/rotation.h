// Turning the layer picture by its keyed angle ("/ROT") and moving it by the
// fraction of a pixel its placement leaves.
#pragma once

#include <cstdint>
#include <string>

#include "core/layers.h"
#include "core/picture_buffer.h"

// The layer's angle in degrees at output frame i of the run: its first key's
// angle without interpolation, otherwise the curve through its keys.
float RotationAngle(const Layer& layer, uint32_t frame);
// The angle as the console shows it: six decimals, trailing zeros and a
// trailing point removed (45, 12.5, -30).
std::string AngleText(float angle);

// How a turn by an angle is done: the clockwise angle brought into
// [0, 360], taken apart into exact whole turns and a rest below 90 degrees
// that the shears do (anticlockwise).
struct TurnPlan {
  bool Clockwise = false;      // by 90 degrees
  bool Half = false;
  bool Anticlockwise = false;  // by 90 degrees
  float Rest = 0.0f;
};
TurnPlan PlanTurn(float angle);

// Turns the layer's LayerPicture (width x height, updated) by the angle of
// output frame `frame`; does nothing without rotation keys or at an angle of
// 0. `opaque` pictures are sheared in the opaque form.
void RotateLayer(Layer& layer, uint32_t frame, int32_t& width, int32_t& height, bool opaque);
// The size layer 0's picture of width x height has after the turn of frame 0.
void RotatedSize(int32_t& width, int32_t& height);

// Shifts the layer's LayerPicture (width x height, updated) by fx columns
// and fy rows (each between -1 and 1 exclusive); each shifted direction grows
// by one pixel.
void ShiftPicture(Layer& layer, int32_t& width, int32_t& height, float fx, float fy, bool opaque);
// The same for any 4-byte picture.
void ShiftPicture(PictureBuffer& picture, int32_t& width, int32_t& height, float fx, float fy, bool opaque);
