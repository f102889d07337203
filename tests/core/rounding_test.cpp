/*
 * Checks that three rounding functions, for doubles, small floats and integer ratios, send halves
 * to the even neighbour.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RoundingTest, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double Value;
    int64_t Rounded;
  };
  // 1e20 is beyond int64_t and gives its largest value; NaN gives 0.
  const Case cases[] = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},     {-0.5, 0},   {-1.5, -2},
      {-2.5, -2}, {2.49, 2},  {2.51, 3},  {-2.51, -3},  {7.0, 7},    {1e20, INT64_MAX},
      {NAN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.Value), c.Rounded) << c.Value;
}

// The double version serves as the reference. 0.49999997f is there because adding 0.5 in float
// gives 1.0, so rounding by adding and truncating would fail.
TEST(RoundingTest, SmallFloatsFollowTheSameRule) {
  // Halves, the largest float below a half, and the top of the range, where
  // halves are still representable (below 2^23) and where they are not.
  const float cases[] = {0.0f, 0.5f, 1.5f, 2.5f, 254.5f, 255.0f, 0.49999997f, 127.50001f,
                         8355712.5f, 8355713.5f, 16711425.0f, 16777215.0f};
  for (float value : cases)
    EXPECT_EQ(RoundHalfEvenSmall(value), RoundHalfEven(static_cast<double>(value))) << value;
}

TEST(RoundingTest, RatioRoundsExactly) {
  struct Case {
    int64_t Numerator, Denominator, Rounded;
  };
  // 100 / 8 = 12.5 goes down to 12, 300 / 8 = 37.5 up to 38, and -7 / 2 = -3.5 to -4.
  const Case cases[] = {
      {100, 8, 12},  {300, 8, 38},  {7, 2, 4},   {5, 2, 2},  {-5, 2, -2},
      {-7, 2, -4},   {200, 3, 67},  {0, 5, 0},   {9, 10, 1}, {4, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoundHalfEvenRatio(c.Numerator, c.Denominator), c.Rounded) << c.Numerator << "/" << c.Denominator;
}

}  // namespace
