/*
 * Rotates a 4-byte picture by three shears: along the rows, along the columns, and along the rows
 * again. PlanShears works out the sizes and factors from the original size, and ShearRotate uses
 * that one plan for all passes. Each pass shifts whole lines by a possibly fractional distance
 * into a new picture, which becomes the source of the next, so width and height are updated
 * between passes.
 */
#include "processing/shear_rotate.h"

#include <cmath>
#include <span>
#include <vector>

#include "core/rounding.h"
#include "processing/shift_line.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

int32_t Nearest(float value) { return static_cast<int32_t>(RoundHalfEven(static_cast<double>(value))); }

std::span<uint8_t> RowOf(PictureBuffer& picture, uint32_t y, int32_t width) {
  return {picture.Rows[y], static_cast<size_t>(width) * kTrueColourBytes};
}

}  // namespace

// For 100 x 50 at 30 degrees, HalfTangent is about 0.268, RowWidth 113 + 1 = 114, Height 93 + 1 =
// 94, Width 112 + 1 = 113 and ColumnStart 99 x 0.5 = 49.5. The angle is a rest below 90 degrees,
// so sine and cosine are not negative and the tangent stays below 1.
ShearPlan PlanShears(int32_t width, int32_t height, float r) {
  ShearPlan plan;
  const float theta = static_cast<float>(static_cast<double>(r) * kRadiansPerDegree);
  plan.Sine = static_cast<float>(std::sin(static_cast<double>(theta)));
  plan.Cosine = static_cast<float>(std::cos(static_cast<double>(theta)));
  plan.HalfTangent = static_cast<float>(std::tan(static_cast<double>(theta) / 2.0));
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  plan.RowWidth = Nearest(w + h * plan.HalfTangent) + 1;
  plan.Height = Nearest(w * plan.Sine + h * plan.Cosine) + 1;
  plan.Width = Nearest(h * plan.Sine + w * plan.Cosine) + 1;
  // The P of the formulas below: it brings the top right pixel, which rises furthest, to row 0.
  plan.ColumnStart = (w - 1.0f) * plan.Sine;
  return plan;
}

// A source pixel at (x, y) goes to (x C + y S, P - x S + y C).
void ShearRotate(PictureBuffer& picture, int32_t& width, int32_t& height, float r, bool opaque) {
  const ShearPlan plan = PlanShears(width, height, r);
  ShiftWeights weights;

  // Rows: row y moves right by y T.
  PictureBuffer sheared;
  AllocPicture(sheared, static_cast<uint32_t>(plan.RowWidth) * kTrueColourBytes, static_cast<uint32_t>(height));
  float s = 0.0f;
  for (int32_t y = 0; y < height; ++y) {
    BuildShiftWeights(s, opaque, weights);
    ShiftLine(RowOf(picture, y, width), RowOf(sheared, y, plan.RowWidth), weights);
    s += plan.HalfTangent;
  }
  MovePicture(picture, sheared);
  width = plan.RowWidth;

  // Columns, each gathered into a line and scattered back: column x moves by P - x S.
  AllocPicture(sheared, static_cast<uint32_t>(width) * kTrueColourBytes, static_cast<uint32_t>(plan.Height));
  // Height is still the original here, as the first pass changed only the width.
  std::vector<uint8_t> sourceColumn(static_cast<size_t>(height) * kTrueColourBytes);
  std::vector<uint8_t> targetColumn(static_cast<size_t>(plan.Height) * kTrueColourBytes);
  // Runs over the sheared width. Columns beyond the original width get a negative shift, but their
  // pixels come from lower rows and still end at row 0 or below.
  for (int32_t x = 0; x < width; ++x) {
    GatherColumn(picture, static_cast<uint32_t>(x), sourceColumn);
    BuildShiftWeights(plan.ColumnStart - static_cast<float>(x) * plan.Sine, opaque, weights);
    ShiftLine(sourceColumn, targetColumn, weights);
    ScatterColumn(targetColumn, sheared, static_cast<uint32_t>(x));
  }
  MovePicture(picture, sheared);
  height = plan.Height;

  // Rows again: row y moves by (y - P) T.
  AllocPicture(sheared, static_cast<uint32_t>(plan.Width) * kTrueColourBytes, static_cast<uint32_t>(height));
  // Rows above P move left and those below move right, which takes back the slant left by the
  // first two passes. The source rows still have RowWidth pixels, the target rows Width.
  for (int32_t y = 0; y < height; ++y) {
    BuildShiftWeights((static_cast<float>(y) - plan.ColumnStart) * plan.HalfTangent, opaque, weights);
    ShiftLine(RowOf(picture, y, width), RowOf(sheared, y, plan.Width), weights);
  }
  MovePicture(picture, sheared);
  width = plan.Width;
}
