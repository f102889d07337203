#include "core/grey_weights.h"

#include "core/rounding.h"

std::array<std::array<uint8_t, 3>, 256> GreyWeights{};

// The weights are products of 32-bit floats, rounded: 0.59f is a little
// below 0.59, so 50 x 0.59 gives 29, not the 30 of exact arithmetic.
void BuildGreyWeights() {
  constexpr float kRedWeight = 0.30f, kGreenWeight = 0.59f, kBlueWeight = 0.11f;
  for (int v = 0; v < 256; ++v) {
    const float value = static_cast<float>(v);
    GreyWeights[v] = {static_cast<uint8_t>(RoundHalfEven(value * kRedWeight)),
                      static_cast<uint8_t>(RoundHalfEven(value * kGreenWeight)),
                      static_cast<uint8_t>(RoundHalfEven(value * kBlueWeight))};
  }
}
