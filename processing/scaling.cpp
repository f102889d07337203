/*
 * Resizes a layer's picture to the layer's scale size, either by area averaging or by picking
 * source pixels. Both layer-level functions go through ScaleLayer, which settles the target size,
 * allocates a new picture, has the matching picture-level overload fill it and then puts it in
 * place of the old one. The fast overload is implemented here: a 16.16 step per axis becomes a
 * table of source indices, and pixels are copied through the two tables.
 */
#include "processing/scaling.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/layers.h"
#include "core/rounding.h"
#include "processing/pixel_math.h"

namespace {

constexpr int32_t kOutputSize = -1;
constexpr double kFixedOne = 65535.0;
constexpr int kFixedShift = 16;

enum class Scaler { Smooth, Fast };

// Source pixel (or row) for each of `count` target ones: the accumulated
// step shifted right by 16, never past the last source one.
std::vector<uint32_t> SourceIndices(int32_t from, int32_t count, uint32_t step) {
  std::vector<uint32_t> indices(static_cast<size_t>(count));
  const uint64_t last = static_cast<uint64_t>(from - 1);
  uint64_t position = 0;
  for (uint32_t& index : indices) {
    // A step that was rounded up can carry the sum past the source: 1 pixel to 1000 gives step 66,
    // and 999 x 66 = 65934 shifts down to 1, which the minimum brings back to 0.
    index = static_cast<uint32_t>(std::min(position >> kFixedShift, last));
    position += step;
  }
  return indices;
}

// Pixels are copied whole and never mixed, so palette indices stay valid. The target must already
// hold rows.size() rows of columns.size() pixels.
template <uint32_t kBytes>
void CopyPickedPixels(const PictureBuffer& source, PictureBuffer& target, const std::vector<uint32_t>& columns,
                      const std::vector<uint32_t>& rows) {
  for (size_t y = 0; y < rows.size(); ++y) {
    const uint8_t* in = source.Rows[rows[y]];
    uint8_t* out = target.Rows[y];
    for (uint32_t column : columns) {
      std::memcpy(out, in + static_cast<size_t>(column) * kBytes, kBytes);
      out += kBytes;
    }
  }
}

void ScaleLayer(Scaler scaler, Layer& layer, int32_t& pictureWidth, int32_t& pictureHeight) {
  // "/SC" without a size means the output size; the layer keeps it from now on.
  if (layer.ScaleWidth == kOutputSize) layer.ScaleWidth = JobSettings.OutputWidth;
  if (layer.ScaleHeight == kOutputSize) layer.ScaleHeight = JobSettings.OutputHeight;
  const int32_t width = layer.ScaleWidth;
  const int32_t height = layer.ScaleHeight;
  // Comes before the range test and the palette test, so an unchanged size is accepted for palette
  // indices too.
  if (width == pictureWidth && height == pictureHeight) return;
  if (width < 1 || height < 1 || width > kLargestPictureSide || height > kLargestPictureSide)
    FatalError("A layer cannot be scaled to " + std::to_string(width) + " x " + std::to_string(height) + " pixels.");
  const bool indices = HoldsPaletteIndices(layer.LayerPicture, pictureWidth);
  if (scaler == Scaler::Smooth && indices) NeedsTrueColour("smooth scaling");

  BeginStatusLine();
  StatusWrite(" Scaling, ");
  PictureBuffer scaled;
  const uint32_t pixelBytes = indices ? 1 : kTrueColourBytes;
  AllocPicture(scaled, static_cast<uint32_t>(width) * pixelBytes, static_cast<uint32_t>(height));
  ProgressStart();
  if (scaler == Scaler::Smooth) ScaleSmooth(layer.LayerPicture, pictureWidth, pictureHeight, scaled, width, height);
  else ScaleFast(layer.LayerPicture, pictureWidth, pictureHeight, scaled, width, height);
  ProgressDone();
  // The size is updated only now, because the scaler needs the old one to read the source.
  MovePicture(layer.LayerPicture, scaled);
  pictureWidth = width;
  pictureHeight = height;
}

}  // namespace

void ScaleSmooth(Layer& layer, int32_t& width, int32_t& height) { ScaleLayer(Scaler::Smooth, layer, width, height); }
void ScaleFast(Layer& layer, int32_t& width, int32_t& height) { ScaleLayer(Scaler::Fast, layer, width, height); }

uint32_t FastScaleStep(int32_t from, int32_t to) {
  // Both sizes must be above 0. For 4 to 8 the factor is 2, and 32767.5 rounds to the even 32768,
  // which picks sources 0, 0, 1, 1, 2, 2, 3, 3.
  const double factor = static_cast<double>(to) / static_cast<double>(from);
  return static_cast<uint32_t>(RoundHalfEven(kFixedOne / factor));
}

void ScaleFast(const PictureBuffer& source, int32_t width, int32_t height, PictureBuffer& target,
               int32_t targetWidth, int32_t targetHeight) {
  const std::vector<uint32_t> columns = SourceIndices(width, targetWidth, FastScaleStep(width, targetWidth));
  const std::vector<uint32_t> rows = SourceIndices(height, targetHeight, FastScaleStep(height, targetHeight));
  if (HoldsPaletteIndices(source, width)) CopyPickedPixels<1>(source, target, columns, rows);
  else CopyPickedPixels<kTrueColourBytes>(source, target, columns, rows);
}
