// "Rounded" throughout the program means to the nearest integer with halves
// going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). The rule is
// written out here rather than left to the floating-point rounding mode.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// NaN gives 0; values beyond the range of int64_t saturate.
inline int64_t RoundHalfEven(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (x <= -9.2e18) return std::numeric_limits<int64_t>::min();
  double below = std::floor(x);
  double fraction = x - below;  // exact: x and its floor are close
  int64_t result = static_cast<int64_t>(below);
  if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
  return result;
}

// The same rule for a float from 0 up to 2^24, without a libm call, for the
// pixel loops: below 2^24 a float's whole part converts exactly and its
// fraction (x minus the whole part) is exact too.
inline int32_t RoundHalfEvenSmall(float x) {
  const int32_t whole = static_cast<int32_t>(x);  // truncation is the floor here
  const float fraction = x - static_cast<float>(whole);
  return whole + ((fraction > 0.5f || (fraction == 0.5f && (whole & 1) != 0)) ? 1 : 0);
}

// numerator / denominator rounded exactly, in integers (no representation
// error can turn a tie into a non-tie). denominator must be positive and
// both magnitudes below 2^62.
inline int64_t RoundHalfEvenRatio(int64_t numerator, int64_t denominator) {
  bool negative = numerator < 0;
  int64_t magnitude = negative ? -numerator : numerator;
  int64_t quotient = magnitude / denominator;
  int64_t twiceRemainder = (magnitude % denominator) * 2;
  if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) ++quotient;
  return negative ? -quotient : quotient;
}
