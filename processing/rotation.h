// Turning the layer picture by its keyed angle ("/ROT") and moving it by the
// fraction of a pixel its placement leaves.
#pragma once

#include <cstdint>

// Turns LayerPicture of the current layer by the angle of output frame
// `frame`; does nothing without rotation keys.
void RotateLayer(uint32_t frame);
// Shifts LayerPicture by fx columns and fy rows (each between -1 and 1
// exclusive); each shifted direction grows by one pixel.
void ShiftPicture(float fx, float fy);
