// Moving the placed layer by the fraction of a pixel its position leaves.
#include <span>
#include <vector>

#include "core/console_messages.h"
#include "processing/pixel_math.h"
#include "processing/rotation.h"
#include "processing/shift_line.h"

// Works in two passes, rows first and then columns over the already widened result. A shift of 0
// skips its pass and keeps that side's size: 10 x 5 moved by 0.5 and 0 becomes 11 x 5.
void ShiftPicture(PictureBuffer& picture, int32_t& width, int32_t& height, float fx, float fy, bool opaque) {
  ShiftWeights weights;
  PictureBuffer shifted;
  if (fx != 0.0f) {
    BuildShiftWeights(fx, opaque, weights);
    const size_t sourceBytes = static_cast<size_t>(width) * kTrueColourBytes;
    AllocPicture(shifted, static_cast<uint32_t>(width + 1) * kTrueColourBytes, static_cast<uint32_t>(height));
    for (int32_t y = 0; y < height; ++y)
      ShiftLine({picture.Rows[y], sourceBytes}, {shifted.Rows[y], shifted.BytesPerRow}, weights);
    MovePicture(picture, shifted);
    width += 1;
  }
  if (fy != 0.0f) {
    BuildShiftWeights(fy, opaque, weights);
    AllocPicture(shifted, static_cast<uint32_t>(width) * kTrueColourBytes, static_cast<uint32_t>(height + 1));
    // The pixels of a column lie a whole row apart, while ShiftLine takes contiguous ones, so each
    // column passes through these two buffers, which are reused for the whole picture.
    std::vector<uint8_t> sourceColumn(static_cast<size_t>(height) * kTrueColourBytes);
    std::vector<uint8_t> targetColumn(static_cast<size_t>(height + 1) * kTrueColourBytes);
    for (int32_t x = 0; x < width; ++x) {
      GatherColumn(picture, static_cast<uint32_t>(x), sourceColumn);
      ShiftLine(sourceColumn, targetColumn, weights);
      ScatterColumn(targetColumn, shifted, static_cast<uint32_t>(x));
    }
    MovePicture(picture, shifted);
    height += 1;
  }
}

void ShiftPicture(Layer& layer, int32_t& width, int32_t& height, float fx, float fy, bool opaque) {
  // Comes before the palette test, so a picture of indices at a whole-pixel position is accepted.
  // Any other position blends neighbouring pixels, and blended indices would name unrelated
  // colours.
  if (fx == 0.0f && fy == 0.0f) return;
  if (HoldsPaletteIndices(layer.LayerPicture, width)) NeedsTrueColour("positions between whole pixels");
  BeginStatusLine();
  StatusWrite(" Shifting...");
  ShiftPicture(layer.LayerPicture, width, height, fx, fy, opaque);
  StatusWriteLine();
}
