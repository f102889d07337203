/*
 * Works out where a layer picture lands in the output frame. KeyedPosition interpolates the
 * layer's keys at the frame's time, BasedPosition adds the offset of the placement base for the
 * picture's size, and PlaceLayer splits the sum into whole pixels, which it returns, and a
 * fraction, which it hands to ShiftPicture. The base offset uses the size before that shift, so
 * the order of these steps matters.
 */
#include "processing/placement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "processing/keyframe.h"
#include "processing/rotation.h"

namespace {

// Positions beyond this lie outside any frame; keeping them here lets the
// whole-pixel part convert to an integer safely.
constexpr float kFarPosition = 1.0e6f;

float TimeOfFrame(uint32_t frame, uint32_t frameCount, bool periodic) {
  // A periodic run reaches its first key again one frame after the last.
  const uint32_t divisor = periodic ? frameCount : frameCount - 1;
  // With 0 frames the subtraction above wraps, hence the separate test. Of 10 frames, the last
  // gets time 9/9 = 1, or 9/10 = 0.9 when periodic.
  if (frameCount == 0 || divisor == 0) return 0.0f;
  return static_cast<float>(frame) / static_cast<float>(divisor);
}

int32_t WholePixels(float value) {
  // Clamping leaves a NaN unchanged and converting it to an integer is undefined, so it is caught
  // first. The conversion cuts towards zero: -2.7 gives -2.
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -kFarPosition, kFarPosition));
}

}  // namespace

RealPosition KeyedPosition(const Layer& layer, uint32_t frame, uint32_t frameCount) {
  const size_t n = std::min<size_t>(layer.LocKeyCount, layer.LocTable.size());
  if (n == 0) return {};
  const PlacementKey& first = layer.LocTable.front();
  // These cases need no curve: one key holds for the whole run, and a first key at time 0 is met
  // exactly on frame 0.
  if (n == 1 || (frame == 0 && first.Time == 0.0f)) return {first.X, first.Y};

  const bool periodic = KeysArePeriodic(layer.LocTable[n - 1].Time);
  std::vector<float> keyTimes(n), keyX(n), keyY(n);
  for (size_t k = 0; k < n; ++k) {
    keyTimes[k] = layer.LocTable[k].Time;
    keyX[k] = layer.LocTable[k].X;
    keyY[k] = layer.LocTable[k].Y;
  }
  const size_t length = KeyArrayLength(n, periodic);
  float* times = nullptr;
  float* x = nullptr;
  float* y = nullptr;
  if (!AllocFloats(times, length) || !AllocFloats(x, length) || !AllocFloats(y, length))
    FatalError("Can't allocate memory for spline arrays");
  FillKeyTimes(keyTimes, periodic, times);
  FillKeyValues(keyX, periodic, x);
  FillKeyValues(keyY, periodic, y);
  const float t = TimeOfFrame(frame, frameCount, periodic);
  RealPosition position;
  // KeyframeValue may move the last entry of times up to t. The second call passes the same t, so
  // X and Y still use identical key times.
  position.X = KeyframeValue(times, x, static_cast<int32_t>(length), t);
  position.Y = KeyframeValue(times, y, static_cast<int32_t>(length), t);
  FreeFloats(times, length);
  FreeFloats(x, length);
  FreeFloats(y, length);
  return position;
}

// Centring puts a picture 201 wide in a frame 720 wide at 360 - 100.5 = 259.5, so odd differences
// in size produce half pixels. A base that is neither centre nor bottom or right leaves the keyed
// value counted from the top or left edge.
RealPosition BasedPosition(const Layer& layer, RealPosition keyed, int32_t width, int32_t height) {
  const float frameWidth = static_cast<float>(JobSettings.OutputWidth);
  const float frameHeight = static_cast<float>(JobSettings.OutputHeight);
  RealPosition position = keyed;
  if (layer.LocVertical == kPlaceCentre) {
    position.Y = position.Y + frameHeight / 2.0f - static_cast<float>(height) / 2.0f;
  } else if (layer.LocVertical == kPlaceBottomRight) {
    position.Y = position.Y + frameHeight - static_cast<float>(height);
  }
  if (layer.LocHorizontal == kPlaceCentre) {
    position.X = position.X + frameWidth / 2.0f - static_cast<float>(width) / 2.0f;
  } else if (layer.LocHorizontal == kPlaceBottomRight) {
    position.X = position.X + frameWidth - static_cast<float>(width);
  }
  return position;
}

PixelPosition PlaceLayer(Layer& layer, uint32_t frame, int32_t& width, int32_t& height, bool opaque) {
  RealPosition keyed = KeyedPosition(layer, frame, JobSettings.OutputFrameCount);
  RealPosition position = BasedPosition(layer, keyed, width, height);
  PixelPosition whole{WholePixels(position.X), WholePixels(position.Y)};
  // The fraction has the sign of the position; a far or undefined position has none.
  const bool nearX = std::abs(position.X) < kFarPosition;
  const bool nearY = std::abs(position.Y) < kFarPosition;
  // Position 259.5 splits into 259 and 0.5, and -2.25 into -2 and -0.25. When both fractions are 0
  // the picture is not shifted at all.
  const float fx = nearX ? position.X - static_cast<float>(whole.X) : 0.0f;
  const float fy = nearY ? position.Y - static_cast<float>(whole.Y) : 0.0f;
  if (fx != 0.0f || fy != 0.0f) ShiftPicture(layer, width, height, fx, fy, opaque);
  return whole;
}
