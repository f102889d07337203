// The gamma correction table of a channel group, made once before the first
// frame.
#pragma once

#include <array>
#include <cstdint>

// x to the power y on 32-bit floats: 1 when y is 0, 0 when x is 0, x when y
// is 1; a whole-number y multiplies x by itself (the reciprocal for a negative
// y); otherwise e^(y ln x), and -1 for a negative x.
float Power(float x, float y);

// Entry v := 255 (v / 255)^(1 / gamma), truncated and kept within 0..255;
// gamma 1.0 gives the identity.
void BuildGammaTable(float gamma, std::array<uint8_t, 256>& table);
