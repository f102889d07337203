// Moving one line of 4-byte pixels by a real offset: the resampler under the
// shears of a rotation and the sub-pixel shift of a placed layer.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/picture_buffer.h"

// The two weights of a line offset s, as 256-entry tables of value x weight.
// Opaque pictures use 16.16 products in which 1.0 is 65535 (not 65536), so
// every blend stays below 256 after the shift; the others use floats.
struct ShiftWeights {
  int32_t Whole = 0;       // K: s truncated toward zero
  float Fraction = 0.0f;   // f = |s - K|
  bool Forward = false;    // s > 0
  bool Opaque = true;
  std::array<int32_t, 256> OpaqueA{};  // TA
  std::array<int32_t, 256> OpaqueB{};  // TB
  std::array<float, 256> AlphaA{};     // SA
  std::array<float, 256> AlphaB{};     // SB
};

// The tables for offset s in the form `opaque` asks for.
void BuildShiftWeights(float s, bool opaque, ShiftWeights& weights);

// Fills `target` so that its pixel x shows `source` at position x - s,
// linearly interpolated, with the tables built for s. Pixels the source does
// not reach are (0, 0, 0, 0). Opaque tables make every computed pixel opaque;
// float tables weigh each colour by its own pixel's alpha.
void ShiftLine(std::span<const uint8_t> source, std::span<uint8_t> target, const ShiftWeights& weights);

// Column x of a 4-byte picture into a contiguous line, and back.
void GatherColumn(const PictureBuffer& picture, uint32_t x, std::span<uint8_t> line);
void ScatterColumn(std::span<const uint8_t> line, PictureBuffer& picture, uint32_t x);
