#include "driver/gamma_table.h"

#include <cmath>

namespace {

constexpr float kTopLevel = 255.0f;
// Beyond this a float no longer counts multiplications one by one.
constexpr float kLargestCountedExponent = 16777216.0f;

// A value that is not a number, or out of the byte's range, never reaches the
// integer conversion.
uint8_t TruncatedLevel(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  if (value >= 255.0) return 255;
  return static_cast<uint8_t>(value);
}

// x multiplied by itself, as magnitudes with the sign set by the count's
// parity (the same bits as multiplying the signed values). Once the product
// is infinite, zero or 1 it stays so, which ends large exponents early.
float WholePower(float x, float exponent) {
  const float count = std::fabs(exponent);
  if (count > kLargestCountedExponent) return std::pow(x, exponent);
  const uint32_t multiplications = static_cast<uint32_t>(count);
  const float magnitude = std::fabs(x);
  float result = magnitude;
  for (uint32_t k = 1; k < multiplications; ++k) {
    if (std::isinf(result) || result == 0.0f || result == 1.0f) break;
    result *= magnitude;
  }
  if (x < 0.0f && multiplications % 2 == 1) result = -result;
  return exponent < 0.0f ? 1.0f / result : result;
}

}  // namespace

float Power(float x, float y) {
  if (y == 0.0f) return 1.0f;
  if (x == 0.0f) return 0.0f;
  if (y == 1.0f) return x;
  if (std::isfinite(y) && y == std::trunc(y)) return WholePower(x, y);
  if (x >= 0.0f) return std::exp(y * std::log(x));
  return -1.0f;
}

void BuildGammaTable(float gamma, std::array<uint8_t, 256>& table) {
  const float exponent = 1.0f / gamma;
  const float scale = Power(kTopLevel, exponent) / kTopLevel;
  for (uint32_t v = 0; v < table.size(); ++v) {
    const float level = Power(static_cast<float>(v), exponent) / scale;
    // Exponents so large that the floats overflow are taken in double
    // precision, where the same rule still gives a level.
    const double value = std::isfinite(level) ? level : kTopLevel * std::pow(v / 255.0, static_cast<double>(exponent));
    table[v] = TruncatedLevel(value);
  }
}
