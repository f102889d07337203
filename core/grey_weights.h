// The grey of a colour, shared by the grey-from-channel step and the grey
// palette's mapping.
#pragma once

#include <array>
#include <cstdint>

// Grey weights of red, green and blue for v = 0..255: GreyWeights[v] is
// (0.30 v, 0.59 v, 0.11 v), each rounded (ties to even).
extern std::array<std::array<uint8_t, 3>, 256> GreyWeights;
void BuildGreyWeights();
