#include "processing/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "processing/keyframe.h"
#include "processing/pixel_math.h"
#include "processing/quarter_turns.h"
#include "processing/shear_rotate.h"

namespace {

constexpr float kFullTurn = 360.0f;
constexpr float kThreeQuarters = 270.0f;
constexpr float kHalfTurn = 180.0f;
constexpr float kQuarter = 90.0f;
constexpr int kAngleDecimals = 6;

// The angle brought into [0, 360) as subtracting 360 while it is at least
// 360 and adding 360 while it is below 0 would. The remainder is exact, so it
// equals those loops wherever their subtractions are exact, and it also ends
// for angles so large that subtracting 360 no longer changes them.
float WithinOneTurn(float angle) {
  float r = std::fmod(angle, kFullTurn);
  if (r < 0.0f) r += kFullTurn;
  return r;
}

// How many output frames one run of the keys spans: N when the motion comes
// back to its start (periodic keys, or first and last angle the same modulo
// 360), so the last frame does not repeat the first; N - 1 otherwise.
uint32_t AngleDivisor(const Layer& layer, size_t n, bool periodic) {
  const uint32_t frames = JobSettings.OutputFrameCount;
  if (periodic) return frames;
  const bool sameEnds = WithinOneTurn(layer.RotTable.front().Angle) == WithinOneTurn(layer.RotTable[n - 1].Angle);
  if (sameEnds || frames == 0) return frames;
  return frames - 1;
}

}  // namespace

float RotationAngle(const Layer& layer, uint32_t frame) {
  const size_t n = std::min<size_t>(layer.RotKeyCount, layer.RotTable.size());
  if (n == 0) return 0.0f;
  const RotationKey& first = layer.RotTable.front();
  if (n == 1 || (frame == 0 && first.Time == 0.0f)) return first.Angle;

  const bool periodic = KeysArePeriodic(layer.RotTable[n - 1].Time);
  const uint32_t divisor = AngleDivisor(layer, n, periodic);
  // A single output frame with unequal first and last angles leaves no
  // frames to spread the keys over: it shows the first key's angle.
  if (divisor == 0) return first.Angle;

  std::vector<float> keyTimes(n), keyAngles(n);
  for (size_t k = 0; k < n; ++k) {
    keyTimes[k] = layer.RotTable[k].Time;
    keyAngles[k] = layer.RotTable[k].Angle;
  }
  const size_t length = KeyArrayLength(n, periodic);
  float* times = nullptr;
  float* angles = nullptr;
  if (!AllocFloats(times, length) || !AllocFloats(angles, length)) FatalError("Can't allocate memory for spline arrays");
  FillKeyTimes(keyTimes, periodic, times);
  FillKeyValues(keyAngles, periodic, angles);
  const float t = static_cast<float>(frame) / static_cast<float>(divisor);
  const float angle = KeyframeValue(times, angles, static_cast<int32_t>(length), t);
  FreeFloats(times, length);
  FreeFloats(angles, length);
  // Keys near the largest float can make the curve overflow.
  if (!std::isfinite(angle))
    FatalError("The /ROT keys give no angle for frame " + std::to_string(frame + 1) + ".");
  return angle;
}

std::string AngleText(float angle) {
  const double value = static_cast<double>(angle);
  const int length = std::snprintf(nullptr, 0, "%.*f", kAngleDecimals, value);
  std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", kAngleDecimals, value);
  text.resize(static_cast<size_t>(std::max(length, 0)));
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

TurnPlan PlanTurn(float angle) {
  // The picture turns clockwise by the angle, the shears anticlockwise: r is
  // the anticlockwise angle, brought into [0, 360] as subtracting 360 while
  // it is above 360 and adding 360 while it is below 0 would (so 720 stays 360).
  float r = -angle;
  if (r > kFullTurn) {
    r = std::fmod(r, kFullTurn);
    if (r == 0.0f) r = kFullTurn;
  } else if (r < 0.0f) {
    r = WithinOneTurn(r);
  }
  r += 0.0f;  // -0 becomes 0
  TurnPlan plan;
  if (r >= kThreeQuarters) {
    plan.Clockwise = true;
    r -= kThreeQuarters;
  }
  if (r >= kHalfTurn) {
    plan.Half = true;
    r -= kHalfTurn;
  }
  if (r >= kQuarter) {
    plan.Anticlockwise = true;
    r -= kQuarter;
  }
  plan.Rest = r;
  return plan;
}

void RotateLayer(Layer& layer, uint32_t frame, int32_t& width, int32_t& height, bool opaque) {
  const float angle = RotationAngle(layer, frame);
  if (angle == 0.0f) return;
  const TurnPlan plan = PlanTurn(angle);
  if (plan.Rest != 0.0f && HoldsPaletteIndices(layer.LayerPicture, width))
    NeedsTrueColour("angles other than multiples of 90");

  BeginStatusLine();
  StatusWrite(" Rotating " + AngleText(angle) + " degrees...");
  if (plan.Clockwise) TurnClockwise(layer.LayerPicture, width, height);
  if (plan.Half) TurnHalf(layer.LayerPicture, width, height);
  if (plan.Anticlockwise) TurnAnticlockwise(layer.LayerPicture, width, height);
  if (plan.Rest != 0.0f) ShearRotate(layer.LayerPicture, width, height, plan.Rest, opaque);
  StatusWriteLine();
}

void RotatedSize(int32_t& width, int32_t& height) {
  if (Layers.empty()) return;
  const float angle = RotationAngle(Layers[0], 0);
  if (angle == 0.0f) return;
  const TurnPlan plan = PlanTurn(angle);
  if (plan.Clockwise) std::swap(width, height);
  if (plan.Anticlockwise) std::swap(width, height);
  if (plan.Rest != 0.0f) {
    const ShearPlan shears = PlanShears(width, height, plan.Rest);
    width = shears.Width;
    height = shears.Height;
  }
}
