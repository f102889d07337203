// The ordered dither and the random noise of the mapping loops.
#pragma once

#include <array>
#include <cstdint>

// Indexed by column phase cx and row phase cy (0 to 3); the value used is
// the entry minus 16 (-15 to 15).
inline constexpr uint8_t OrderMatrix[4][4] = {
    {1, 17, 5, 21},
    {25, 9, 29, 13},
    {7, 23, 3, 19},
    {31, 15, 27, 11},
};
inline constexpr int kOrderMatrixCentre = 16;

// c + floor(c * m / 2^strength) for every component value c and each matrix
// cell (cx * 4 + cy), before any clamping: -15 * 255 / 8 is the lowest,
// 255 + 15 * 255 / 8 the highest.
struct OrderedTable {
  std::array<std::array<int16_t, 256>, 16> Values;
};
// The strength of "/DO", or the default for the palette kind when none was settled.
OrderedTable MakeOrderedTable();

inline const std::array<int16_t, 256>& OrderedRow(const OrderedTable& table, uint32_t cx, uint32_t cy) {
  return table.Values[(cx & 3) * 4 + (cy & 3)];
}

// The noise source: a linear congruential generator, seeded with NoiseSeed
// at the start of every frame so all frames of a run get the same noise.
struct NoiseGenerator {
  uint32_t State;
  // One draw from 0 to span - 1 (0 when span is 0).
  uint32_t Draw(uint32_t span) {
    State = State * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(State) * span) >> 32);
  }
};
