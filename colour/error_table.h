// Error diffusion: how an error is split among the neighbours of a pixel,
// precomputed for every error, and the clamped spreading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
using ErrorSplits = std::array<ErrorSplit, 2 * kLargestError + 1>;

#if defined(__SSE2__)
// The shares of every error for four pixels at once, [below left, below,
// below right, right], blue in the first byte of each pixel; green and red
// take the same vectors moved up by one and two bytes. Gains and losses are
// apart and one of them is 0, so a saturating add and a saturating subtract
// clamp each byte exactly as AddShare (diffusion_loop.h) does.
struct ShareVectors {
  __m128i Gain[2 * kLargestError + 1];
  __m128i Loss[2 * kLargestError + 1];
};
#else
struct ShareVectors {};  // the portable loop needs none
#endif

// The error-diffusion tables of one run; part of its ColourRun
// (colour_run.h). The splits are made at the start of an output run and
// released at its end; a mapping makes them itself when they are missing or
// were made for another dither.
struct ErrorTables {
  ErrorSplits Splits{};
  std::optional<DitherKindCode> Kind;  // what Splits holds, if anything
  ShareVectors Shares;                 // 16 KB: the splits as vectors, made for each mapping
};

// Fills the splits for JobSettings.DitherKind.
void BuildErrorTable(ErrorTables& tables);
// The splits, built for the current dither kind if they are not.
const ErrorSplits& CurrentErrorTable(ErrorTables& tables);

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
