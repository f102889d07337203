// Error diffusion: how an error is split among the neighbours of a pixel,
// precomputed for every error, and the clamped spreading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/job_settings.h"

inline constexpr int kLargestError = 255;

// Shares of one error. Sierra Lite gives nothing below right.
struct ErrorSplit {
  int8_t BelowRight;
  int8_t BelowLeft;
  int8_t Below;
  int8_t Right;
};

// Entry kLargestError + e for the errors e = -255 to 255.
extern std::array<ErrorSplit, 2 * kLargestError + 1> ErrorTable;

// Fills ErrorTable for JobSettings.DitherKind.
void BuildErrorTable();
// ErrorTable, built for the current dither kind if it is not.
const std::array<ErrorSplit, 2 * kLargestError + 1>& CurrentErrorTable();

constexpr uint8_t ClampToByte(int value) {
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Spreads one component's error from the pixel at `at` to the pixel on its
// right and, when `below` (the same column one row down) is given, to the
// three pixels below. `step` is the distance between two pixels' bytes; the
// ends of the mapped area take nothing.
inline void SpreadError(uint8_t* at, uint8_t* below, bool hasLeft, bool hasRight, ptrdiff_t step,
                        const ErrorSplit& split) {
  if (hasRight) at[step] = ClampToByte(at[step] + split.Right);
  if (below == nullptr) return;
  if (hasLeft) below[-step] = ClampToByte(below[-step] + split.BelowLeft);
  below[0] = ClampToByte(below[0] + split.Below);
  if (hasRight) below[step] = ClampToByte(below[step] + split.BelowRight);
}
