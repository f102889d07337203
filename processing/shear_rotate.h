// Turning a picture by an angle between 0 and 90 degrees as three shears:
// rows, columns, rows again.
#pragma once

#include <cstdint>

#include "core/picture_buffer.h"

// What the three shears of a width x height picture by r degrees work with.
struct ShearPlan {
  float Sine = 0.0f;          // S
  float Cosine = 0.0f;        // C
  float HalfTangent = 0.0f;   // T = tan(r / 2)
  float ColumnStart = 0.0f;   // P = (width - 1) x S: the column pass's offset at column 0
  int32_t RowWidth = 0;       // W1, after the first row pass
  int32_t Height = 0;         // H2, after the column pass
  int32_t Width = 0;          // W3, after the second row pass
};

ShearPlan PlanShears(int32_t width, int32_t height, float r);

// Turns the 4-byte picture anticlockwise by r degrees (0 < r < 90, row 0 on
// top); the picture grows to W3 x H2 to hold the whole turned picture. Opaque
// pictures blend with 16.16 tables and come out opaque; others weigh colours
// by alpha.
void ShearRotate(PictureBuffer& picture, int32_t& width, int32_t& height, float r, bool opaque);
