// The plain and the error-diffusion (Floyd-Steinberg, Sierra Lite) mapping
// loops of the mappings that find an index by table: the colour tree's
// mapping table and the nearest refined entry. Both are templates on how a
// pixel's index is found: IndexOfPixel(uint32_t pixel) gives the index of a
// 4-byte pixel read as a little-endian word (blue in bits 0-7, green 8-15,
// red 16-23; the alpha byte is ignored), and is inlined into the loops.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/error_table.h"
#include "colour/frame_mapping.h"
#include "colour/palette.h"
#include "core/console_messages.h"

namespace diffusion {

inline constexpr int32_t kRowsPerProgress = 4;  // the plain mapping is quick: fewer percentages

inline uint32_t PixelWord(const uint8_t* pixel) {
  uint32_t word;
  std::memcpy(&word, pixel, sizeof word);
  return word;
}

// Error diffusion walks a row with the pixel being mapped and its neighbours
// below held in locals, channels in byte order (blue, green, red). A pixel
// below takes its shares in the order they come: below right from the
// pixel up left, below from the pixel above, below left from the pixel up
// right; each share is clamped to a byte as it lands.
struct Cursor {
  const uint8_t* Pixel;  // the pixel being mapped
  uint8_t* Below;        // the same column one row down, if the row has one
  int Here[3];           // the pixel with the shares it has taken
  int BelowLeft[3];      // one column left, one row down: waits for its below left share
  int BelowHere[3];      // one row down: has its below right share
  uint8_t* Index;        // where the pixel's index goes
};

inline void LoadChannels(const uint8_t* pixel, int (&channels)[3]) {
  channels[0] = pixel[kBlueByte];
  channels[1] = pixel[kGreenByte];
  channels[2] = pixel[kRedByte];
}

inline void StoreChannels(uint8_t* pixel, const int (&channels)[3]) {
  pixel[kBlueByte] = static_cast<uint8_t>(channels[0]);
  pixel[kGreenByte] = static_cast<uint8_t>(channels[1]);
  pixel[kRedByte] = static_cast<uint8_t>(channels[2]);
}

inline uint32_t ChannelsWord(const int (&channels)[3]) {
  return static_cast<uint32_t>(channels[0]) << (8 * kBlueByte) | static_cast<uint32_t>(channels[1]) << (8 * kGreenByte) |
         static_cast<uint32_t>(channels[2]) << (8 * kRedByte);
}

inline void WordToChannels(uint32_t word, int (&channels)[3]) {
  channels[0] = static_cast<int>(word >> (8 * kBlueByte) & 0xFF);
  channels[1] = static_cast<int>(word >> (8 * kGreenByte) & 0xFF);
  channels[2] = static_cast<int>(word >> (8 * kRedByte) & 0xFF);
}

// A byte plus a share (-128 to 127), clamped to 0 to 255, by table.
inline constexpr int kClampOffset = 128;
inline constexpr std::array<uint8_t, 512> kClampedByte = [] {
  std::array<uint8_t, 512> clamped{};
  for (int value = -kClampOffset; value < 512 - kClampOffset; ++value)
    clamped[value + kClampOffset] = ClampToByte(value);
  return clamped;
}();
inline int AddShare(int byte, int share) { return kClampedByte[byte + share + kClampOffset]; }

// One channel of one pixel: its error, split, goes to the right and below.
template <bool kHasLeft, bool kHasRight, bool kHasBelow>
inline void SpreadChannel(const ErrorSplit& split, const uint8_t* right, const uint8_t* belowRight, int& next,
                          int& belowLeft, int& belowHere, int& belowNext) {
  if constexpr (kHasRight) next = AddShare(*right, split.Right);
  if constexpr (kHasBelow) {
    if constexpr (kHasLeft) belowLeft = AddShare(belowLeft, split.BelowLeft);
    belowHere = AddShare(belowHere, split.Below);
    if constexpr (kHasRight) belowNext = AddShare(*belowRight, split.BelowRight);
  }
}

// One pixel; the flags say whether it has a neighbour on the left, on the
// right and a row below inside the area. An error of 0 splits into shares
// of 0, which leave every byte as it is.
template <bool kHasLeft, bool kHasRight, bool kHasBelow, typename IndexOfPixel>
inline void DiffusePixel(Cursor& at, IndexOfPixel& indexOf, const ErrorSplits& splits) {
  const uint8_t k = indexOf(ChannelsWord(at.Here));
  *at.Index++ = k;
  const std::array<uint8_t, 3>& entry = Palette[k];  // red, green, blue
  const uint8_t* right = at.Pixel + kTrueColourBytes;
  const uint8_t* belowRight = kHasBelow ? at.Below + kTrueColourBytes : nullptr;
  int next[3] = {};
  int belowNext[3] = {};
  SpreadChannel<kHasLeft, kHasRight, kHasBelow>(splits[at.Here[0] - entry[2] + kLargestError], right + 0, belowRight + 0,
                                                next[0], at.BelowLeft[0], at.BelowHere[0], belowNext[0]);
  SpreadChannel<kHasLeft, kHasRight, kHasBelow>(splits[at.Here[1] - entry[1] + kLargestError], right + 1, belowRight + 1,
                                                next[1], at.BelowLeft[1], at.BelowHere[1], belowNext[1]);
  SpreadChannel<kHasLeft, kHasRight, kHasBelow>(splits[at.Here[2] - entry[0] + kLargestError], right + 2, belowRight + 2,
                                                next[2], at.BelowLeft[2], at.BelowHere[2], belowNext[2]);
  if constexpr (kHasBelow) {
    if constexpr (kHasLeft) StoreChannels(at.Below - kTrueColourBytes, at.BelowLeft);
    if constexpr (!kHasRight) StoreChannels(at.Below, at.BelowHere);
  }
  if constexpr (kHasRight) {
    at.Pixel = right;
    at.Here[0] = next[0];
    at.Here[1] = next[1];
    at.Here[2] = next[2];
    if constexpr (kHasBelow) {
      at.Below += kTrueColourBytes;
      for (int c = 0; c < 3; ++c) {
        at.BelowLeft[c] = at.BelowHere[c];
        at.BelowHere[c] = belowNext[c];
      }
    }
  }
}

#if defined(__SSE2__)
inline __m128i PixelVector(const uint8_t* pixel) { return _mm_cvtsi32_si128(static_cast<int>(PixelWord(pixel))); }

inline __m128i ChannelShares(const __m128i* vectors, int blue, int green, int red) {
  return _mm_or_si128(vectors[blue], _mm_or_si128(_mm_slli_si128(vectors[green], 1), _mm_slli_si128(vectors[red], 2)));
}

// Pixels Left to Right - 1 of a row that has a row below, four target pixels
// per step in one vector: [below left, below, below right, right]. Each
// pixel below takes its shares in the same order as in DiffusePixel. The
// cursor is left at pixel Right.
template <typename IndexOfPixel>
void DiffuseRowWithBelow(Cursor& at, int32_t count, IndexOfPixel& indexOf, const ShareVectors& shares) {
  const uint8_t* pixel = at.Pixel;
  uint8_t* below = at.Below;
  uint8_t* index = at.Index;
  uint32_t here = PixelWord(pixel);
  // No pixel below left of the first one: its lane takes shares that are never stored.
  __m128i window = _mm_slli_si128(PixelVector(below), 4);
  for (int32_t n = 0; n < count; ++n, pixel += kTrueColourBytes, below += kTrueColourBytes) {
    window = _mm_unpacklo_epi64(window, _mm_unpacklo_epi32(PixelVector(below + kTrueColourBytes),
                                                           PixelVector(pixel + kTrueColourBytes)));
    const uint8_t k = indexOf(here);
    *index++ = k;
    const std::array<uint8_t, 3>& entry = Palette[k];  // red, green, blue
    const int blue = static_cast<int>(here >> (8 * kBlueByte) & 0xFF) - entry[2] + kLargestError;
    const int green = static_cast<int>(here >> (8 * kGreenByte) & 0xFF) - entry[1] + kLargestError;
    const int red = static_cast<int>(here >> (8 * kRedByte) & 0xFF) - entry[0] + kLargestError;
    window = _mm_adds_epu8(window, ChannelShares(shares.Gain, blue, green, red));
    window = _mm_subs_epu8(window, ChannelShares(shares.Loss, blue, green, red));
    if (n > 0) {
      const auto done = static_cast<uint32_t>(_mm_cvtsi128_si32(window));
      std::memcpy(below - kTrueColourBytes, &done, sizeof done);
    }
    here = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(window, 12)));
    window = _mm_srli_si128(window, 4);  // below and below right move left
  }
  at.Pixel = pixel;
  at.Below = below;
  at.Index = index;
  WordToChannels(here, at.Here);
  WordToChannels(static_cast<uint32_t>(_mm_cvtsi128_si32(window)), at.BelowLeft);
  WordToChannels(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(window, 4))), at.BelowHere);
}
#endif

// Fills the share vectors of the tables from their splits (diffusion_loop.cpp).
const ShareVectors& CurrentShareVectors(ErrorTables& tables);

template <bool kHasBelow, typename IndexOfPixel>
void DiffuseRow(uint8_t* row, uint8_t* rowBelow, const MapArea& area, IndexOfPixel& indexOf,
                const ErrorSplits& splits, const ShareVectors& shares, uint8_t* index) {
  Cursor at{};
  at.Pixel = row + kTrueColourBytes * area.Left;
  at.Index = index + area.Left;
  LoadChannels(at.Pixel, at.Here);
  if constexpr (kHasBelow) {
    at.Below = rowBelow + kTrueColourBytes * area.Left;
    LoadChannels(at.Below, at.BelowHere);
  }
  if (area.Left == area.Right) {
    DiffusePixel<false, false, kHasBelow>(at, indexOf, splits);
    return;
  }
#if defined(__SSE2__)
  if constexpr (kHasBelow) {
    DiffuseRowWithBelow(at, area.Right - area.Left, indexOf, shares);
    DiffusePixel<true, false, true>(at, indexOf, splits);
    return;
  }
#endif
  (void)shares;
  DiffusePixel<false, true, kHasBelow>(at, indexOf, splits);
  for (int32_t x = area.Left + 1; x < area.Right; ++x) DiffusePixel<true, true, kHasBelow>(at, indexOf, splits);
  DiffusePixel<true, false, kHasBelow>(at, indexOf, splits);
}

}  // namespace diffusion

// One index per pixel of the area.
template <typename IndexOfPixel>
void MapPlainRows(const PictureBuffer& frame, const MapArea& area, IndexOfPixel indexOf, PictureBuffer& output) {
  const int32_t width = area.Right - area.Left + 1;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* index = output.Rows[y] + area.Left;
    for (int32_t x = 0; x < width; ++x, pixel += kTrueColourBytes) index[x] = indexOf(diffusion::PixelWord(pixel));
    if ((y - area.Top) % diffusion::kRowsPerProgress == diffusion::kRowsPerProgress - 1)
      ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

// Floyd-Steinberg and Sierra Lite work in the frame itself: each pixel's
// error against the Palette colour of its index goes to pixels not yet
// mapped. Nothing enters the row below the area. With `kept` (1 where a
// pixel keeps its index, see StableFrames) each run of the other pixels of
// a row is diffused as an area of its own: no error enters or leaves a kept
// pixel, so the error of a run stops at its ends. The splits and their
// vectors come from `tables`.
template <typename IndexOfPixel>
void MapDiffusedRows(ErrorTables& tables, PictureBuffer& frame, const MapArea& area, IndexOfPixel indexOf,
                     PictureBuffer& output, const PictureBuffer* kept = nullptr) {
  const ErrorSplits& splits = CurrentErrorTable(tables);
  const ShareVectors& shares = diffusion::CurrentShareVectors(tables);
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    uint8_t* rowBelow = y < area.Bottom ? frame.Rows[y + 1] : nullptr;
    const uint8_t* keep = kept != nullptr ? kept->Rows[y] : nullptr;
    MapArea run = area;
    for (int32_t x = area.Left; x <= area.Right;) {
      if (keep != nullptr) {
        while (x <= area.Right && keep[x]) ++x;
        if (x > area.Right) break;
        run.Left = x;
        while (x <= area.Right && !keep[x]) ++x;
        run.Right = x - 1;
      } else {
        x = area.Right + 1;
      }
      if (rowBelow != nullptr)
        diffusion::DiffuseRow<true>(frame.Rows[y], rowBelow, run, indexOf, splits, shares, output.Rows[y]);
      else
        diffusion::DiffuseRow<false>(frame.Rows[y], nullptr, run, indexOf, splits, shares, output.Rows[y]);
    }
    ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}
