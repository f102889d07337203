/*
 * Builds the weighted mean of several pictures in three stages: StartAverage sets up the planes,
 * AddToAverage runs once per picture, and FinishAverage divides the sums and releases the planes.
 * Colours are summed after multiplying by weight and alpha, so a transparent pixel does not tint
 * the mean, and the coverage plane holds what is needed to divide that alpha out again. After
 * FinishAverage the planes need a new StartAverage before more pictures can be added.
 */
#include "processing/group_average.h"

#include "core/console_messages.h"
#include "processing/pixel_math.h"

namespace {

// The planes are picture buffers of 4-byte floats, so running out of memory
// gives the picture buffers' report.
void AllocPlane(PictureBuffer& plane, int32_t width, int32_t height) {
  AllocPicture(plane, static_cast<uint32_t>(width) * sizeof(float), static_cast<uint32_t>(height));
}

float* PlaneRow(const PictureBuffer& plane, int32_t y) { return reinterpret_cast<float*>(plane.Rows[y]); }

void ReleasePlanes(AveragePlanes& planes) {
  FreePicture(planes.Red);
  FreePicture(planes.Green);
  FreePicture(planes.Blue);
  FreePicture(planes.Coverage);
}

}  // namespace

void StartAverage(AveragePlanes& planes, int32_t width, int32_t height) {
  planes.Width = width;
  planes.Height = height;
  planes.Total = 0.0f;
  // AddToAverage adds onto these planes without setting them first, so it relies on AllocPicture
  // handing out zeroed rows.
  AllocPlane(planes.Red, width, height);
  AllocPlane(planes.Green, width, height);
  AllocPlane(planes.Blue, width, height);
  AllocPlane(planes.Coverage, width, height);
}

void AddToAverage(AveragePlanes& planes, const PictureBuffer& picture, float weight) {
  planes.Total += weight;
  for (int32_t y = 0; y < planes.Height; ++y) {
    const uint8_t* pixel = picture.Rows[y];
    float* red = PlaneRow(planes.Red, y);
    float* green = PlaneRow(planes.Green, y);
    float* blue = PlaneRow(planes.Blue, y);
    float* coverage = PlaneRow(planes.Coverage, y);
    for (int32_t x = 0; x < planes.Width; ++x, pixel += kTrueColourBytes) {
      const float a = kAlphaFraction[pixel[kAlphaByte]];
      red[x] += static_cast<float>(pixel[kRedByte]) * weight * a;
      green[x] += static_cast<float>(pixel[kGreenByte]) * weight * a;
      blue[x] += static_cast<float>(pixel[kBlueByte]) * weight * a;
      coverage[x] += a * weight;
    }
  }
}

void FinishAverage(AveragePlanes& planes, PictureBuffer& result) {
  BeginStatusLine();
  StatusWrite(" Averaging, ");
  ProgressStart();
  FreePicture(result);
  AllocPicture(result, static_cast<uint32_t>(planes.Width) * kTrueColourBytes, static_cast<uint32_t>(planes.Height));
  const float total = planes.Total;
  // Zero or negative weights (or a sum that overflowed) cover nothing: the
  // fresh picture stays transparent black.
  const bool covered = total > 0.0f;
  for (int32_t y = 0; covered && y < planes.Height; ++y) {
    const float* red = PlaneRow(planes.Red, y);
    const float* green = PlaneRow(planes.Green, y);
    const float* blue = PlaneRow(planes.Blue, y);
    const float* coverage = PlaneRow(planes.Coverage, y);
    uint8_t* pixel = result.Rows[y];
    for (int32_t x = 0; x < planes.Width; ++x, pixel += kTrueColourBytes) {
      // Take two pictures of weight 50, one opaque with red 200 and one fully transparent. The red
      // sum is 10000, the coverage 50 and the total 100, so a is 0.5 and red is 10000 / 100 / 0.5
      // = 200 again, at half alpha.
      const float a = coverage[x] / total;
      // The negated test also skips NaN, which an infinite sum over an infinite total gives, and
      // it keeps the divisions by a below from dividing by 0.
      if (!(a > 0.0f)) continue;
      pixel[kRedByte] = NearestByte(red[x] / total / a);
      pixel[kGreenByte] = NearestByte(green[x] / total / a);
      pixel[kBlueByte] = NearestByte(blue[x] / total / a);
      pixel[kAlphaByte] = NearestByte(a * 255.0f);
    }
    ProgressUpdate(static_cast<uint32_t>(y), static_cast<uint32_t>(planes.Height));
  }
  ReleasePlanes(planes);
  ProgressDone();
}
