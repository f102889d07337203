/*
 * Pins how option text becomes integers, reals and 16-bit settings. Both converters return an
 * error position, 0 for success, and hand the value back through a reference, which is set to 0 on
 * failure.
 */
#include "driver/option_numbers.h"

#include <gtest/gtest.h>

namespace {

struct IntegerCase {
  const char* Text;
  int32_t Value;
  size_t ErrorPosition;  // 0: converts
};

TEST(OptionNumbersTest, IntegersFollowTheDecimalAndHexadecimalRules) {
  // Positions count from 1 and point one past the end when text is missing: "12X" gives 3, "-"
  // gives 2. Overflow is reported at the digit that causes it, here the 10th character.
  const IntegerCase cases[] = {
      {"42", 42, 0},          {"  -7", -7, 0},          {"+15", 15, 0},       {"$1F", 31, 0},
      {"$ff", 255, 0},        {"-$10", -16, 0},         {"$FFFFFFFF", -1, 0}, {"2147483647", 2147483647, 0},
      {"-2147483648", INT32_MIN, 0},
      {"", 0, 1},             {"X", 0, 1},              {"12X", 0, 3},        {"12 ", 0, 3},
      {"-", 0, 2},            {"$", 0, 2},              {"$G", 0, 2},         {"1.5", 0, 2},
      {"2147483648", 0, 10},  {"$100000000", 0, 10},
  };
  for (const IntegerCase& c : cases) {
    // No case expects 99, so a converter that leaves the value untouched fails.
    int32_t value = 99;
    EXPECT_EQ(ConvertInteger(c.Text, value), c.ErrorPosition) << c.Text;
    EXPECT_EQ(value, c.Value) << c.Text;
  }
}

struct RealCase {
  const char* Text;
  double Value;
  size_t ErrorPosition;
};

TEST(OptionNumbersTest, RealsTakeFractionAndExponentAndMustFitAFloat) {
  // Unlike integers, a real that is too large is reported at its first character after the blanks:
  // "  -1E39" gives 3. The limit is that of a float, though the result is a double.
  const RealCase cases[] = {
      {"2", 2.0, 0},     {"1.5", 1.5, 0},  {"-.25", -0.25, 0}, {"3.", 3.0, 0},    {"1.5E2", 150.0, 0},
      {"2E-1", 0.2, 0},  {" +4", 4.0, 0},
      {"", 0.0, 1},      {"X", 0.0, 1},    {"1.5Q", 0.0, 4},   {"1E", 0.0, 3},    {"1E+", 0.0, 4},
      {".", 0.0, 2},     {"1E50", 0.0, 1}, {"  -1E39", 0.0, 3}, {"INF", 0.0, 1},  {"NAN", 0.0, 1},
  };
  for (const RealCase& c : cases) {
    double value = 99.0;
    EXPECT_EQ(ConvertReal(c.Text, value), c.ErrorPosition) << c.Text;
    EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
  }
}

TEST(OptionNumbersTest, SixteenBitSettingsKeepTheLowBits) {
  // Values wrap by 65536: 70000 becomes 4464 and, read as signed, 40000 becomes -25536.
  EXPECT_EQ(LowWord(-1), 65535);
  EXPECT_EQ(LowWord(70000), 4464);
  EXPECT_EQ(LowWordSigned(40000), -25536);
}

}  // namespace
