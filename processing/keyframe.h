// Values that change over the run, given by keys (time, value): placement
// ("/LOC") and rotation ("/ROT") interpolate between them.
#pragma once

#include <cstdint>
#include <span>

// The value at time t of the curve through the n keys (times ascending): a
// straight line for two keys, a piecewise cubic Hermite curve for more. A t
// past the last time moves the last time to t. Times at or after the last
// key give the last key's value.
float KeyframeValue(float* times, const float* values, int32_t count, float t);

// Keys whose last time lies below 100 % describe a motion that repeats: the
// curve continues towards the first key's value at 100 %.
inline bool KeysArePeriodic(float lastTimePercent) { return lastTimePercent < 100.0f; }
// Entries KeyframeValue needs for n keys: n, or n + 4 when periodic.
inline size_t KeyArrayLength(size_t count, bool periodic) { return periodic ? count + 4 : count; }
// Fills `times` (KeyArrayLength entries) from the key times in percent,
// divided by 100. When periodic, the last two keys are repeated one period
// before the first and the first two one period after the last.
void FillKeyTimes(std::span<const float> percentTimes, bool periodic, float* times);
// Fills `values` in the same layout.
void FillKeyValues(std::span<const float> keyValues, bool periodic, float* values);
