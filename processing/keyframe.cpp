#include "processing/keyframe.h"

#include <algorithm>

namespace {

constexpr float kPercent = 100.0f;
constexpr float kPeriod = 1.0f;       // one run, as a time
constexpr float kTimeNudge = 0.01f;   // keeps two equal times from dividing by zero
constexpr size_t kKeysBefore = 2;     // periodic keys repeated before the first

float StraightLine(const float* p, const float* q, float t) {
  if (p[1] == p[0]) return q[0];
  return q[0] + (q[1] - q[0]) * ((t - p[0]) / (p[1] - p[0]));
}

}  // namespace

float KeyframeValue(float* p, const float* q, int32_t n, float t) {
  if (n <= 0) return 0.0f;
  if (n == 1) return q[0];
  if (n == 2) return StraightLine(p, q, t);

  if (t > p[n - 1]) p[n - 1] = t;
  int32_t j = 0;
  while (j < n - 1 && t > p[j]) ++j;
  int32_t m = t == p[j] ? j : j - 1;
  if (m >= n - 1) return q[n - 1];
  m = std::max(m, 0);  // a time before the first key extends the first segment

  const float h0 = p[m];
  float h1 = p[m + 1];
  if (h1 == h0) h1 += kTimeNudge;
  const int32_t a = std::max(m - 1, 0);
  const int32_t b = std::min(m + 2, n - 1);
  float pb = p[b];
  if (pb == h0) pb += kTimeNudge;

  // Slopes at the segment's start and end from the neighbouring keys, and of its chord.
  const float e = (q[m + 1] - q[a]) / (h1 - p[a]);
  const float v = (q[b] - q[m]) / (pb - h0);
  const float s = (q[m + 1] - q[m]) / (h1 - h0);
  const float length = h1 - h0;
  const float d = (3.0f * s - 2.0f * e - v) / length;
  const float c = (v + e - 2.0f * s) / (length * length);
  const float u = t - h0;
  return q[m] + e * u + d * u * u + c * u * u * u;
}

void FillKeyTimes(std::span<const float> percentTimes, bool periodic, float* times) {
  const size_t n = percentTimes.size();
  const size_t offset = periodic ? kKeysBefore : 0;
  for (size_t k = 0; k < n; ++k) times[offset + k] = percentTimes[k] / kPercent;
  if (!periodic || n < 2) return;
  // Entry k + 2 holds key k: entries 0, 1 are the last two keys a period
  // earlier, entries n + 2, n + 3 the first two a period later, the first at
  // exactly one period.
  times[1] = times[n + 1] - kPeriod;
  times[0] = times[1] - (times[n + 1] - times[n]);
  times[n + 2] = kPeriod;
  times[n + 3] = times[3] + kPeriod;
}

void FillKeyValues(std::span<const float> keyValues, bool periodic, float* values) {
  const size_t n = keyValues.size();
  const size_t offset = periodic ? kKeysBefore : 0;
  std::copy(keyValues.begin(), keyValues.end(), values + offset);
  if (!periodic || n < 2) return;
  values[0] = keyValues[n - 2];
  values[1] = keyValues[n - 1];
  values[n + 2] = keyValues[0];
  values[n + 3] = keyValues[1];
}
