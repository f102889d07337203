// Squares of channel differences, so colour distances need no multiplication.
#pragma once

#include <array>
#include <cstdint>

// A channel difference lies in -255..255.
inline constexpr int kSquareTableReach = 255;

// SquareTable[kSquareTableReach + d] = d * d.
extern std::array<int32_t, 2 * kSquareTableReach + 1> SquareTable;

// Fills SquareTable. The table also starts out filled, so a distance taken
// before the run's start-up step is still right.
void BuildSquareTable();

inline int32_t SquareOf(int difference) { return SquareTable[difference + kSquareTableReach]; }
