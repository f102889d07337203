/*
 * Turns the signed shares of each error into gain and loss bytes that the SSE2 row loop applies
 * with saturation; without SSE2 nothing is converted.
 */
#include "colour/diffusion_loop.h"

#include <algorithm>

namespace diffusion {

// Converts Splits as they stand, so they must be filled for the current dither first.
const ShareVectors& CurrentShareVectors(ErrorTables& tables) {
  ShareVectors& vectors = tables.Shares;
#if defined(__SSE2__)
  const ErrorSplits& splits = tables.Splits;
  for (size_t error = 0; error < splits.size(); ++error) {
    const ErrorSplit& split = splits[error];
    const int shares[4] = {split.BelowLeft, split.Below, split.BelowRight, split.Right};
    uint8_t gain[16] = {};
    uint8_t loss[16] = {};
    for (int pixel = 0; pixel < 4; ++pixel) {
      // A share of -3 gives gain 0 and loss 3.
      gain[kTrueColourBytes * pixel] = static_cast<uint8_t>(std::max(shares[pixel], 0));
      loss[kTrueColourBytes * pixel] = static_cast<uint8_t>(std::max(-shares[pixel], 0));
    }
    vectors.Gain[error] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gain));
    vectors.Loss[error] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(loss));
  }
#endif
  return vectors;
}

}  // namespace diffusion
