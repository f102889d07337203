// Squares of channel differences, so colour distances need no multiplication.
#pragma once

#include <array>
#include <cstdint>

// A channel difference lies in -255..255.
inline constexpr int kSquareTableReach = 255;

// kSquareTable[kSquareTableReach + d] = d * d, made by the compiler: nothing
// to build at start-up and nothing a run can change.
inline constexpr std::array<int32_t, 2 * kSquareTableReach + 1> kSquareTable = [] {
  std::array<int32_t, 2 * kSquareTableReach + 1> squares{};
  for (int d = -kSquareTableReach; d <= kSquareTableReach; ++d) squares[d + kSquareTableReach] = d * d;
  return squares;
}();

inline int32_t SquareOf(int difference) { return kSquareTable[difference + kSquareTableReach]; }
