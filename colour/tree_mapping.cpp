// Mapping through the completed colour tree, with every dither. The tree's
// answers are read from its mapping table, one read per pixel.
#include <cstring>

#include "colour/dither_tables.h"
#include "colour/dithered_mapping.h"
#include "colour/error_table.h"
#include "colour/frame_mapping.h"
#include "colour/mapping_table.h"
#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

namespace {

constexpr int32_t kRowsPerProgress = 4;  // the plain mapping is quick: fewer percentages

using ErrorSplits = std::array<ErrorSplit, 2 * kLargestError + 1>;

void MapPlain(const PictureBuffer& frame, const MapArea& area, const MappingTable& table, PictureBuffer& output) {
  const int32_t width = area.Right - area.Left + 1;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* index = output.Rows[y] + area.Left;
    for (int32_t x = 0; x < width; ++x, pixel += kTrueColourBytes) {
      uint32_t colour;
      std::memcpy(&colour, pixel, sizeof colour);
      index[x] = table[MappingKeyOfPixel(colour)];
    }
    if ((y - area.Top) % kRowsPerProgress == kRowsPerProgress - 1) ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

// Error diffusion walks a row with the pixel being mapped and its neighbours
// below held in locals, channels in byte order (blue, green, red). A pixel
// below takes its shares in the order they come: below right from the
// pixel up left, below from the pixel above, below left from the pixel up
// right; each share is clamped to a byte as it lands.
struct DiffusionCursor {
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

// A byte plus a share (-128 to 127), clamped to 0 to 255, by table.
constexpr int kClampOffset = 128;
constexpr std::array<uint8_t, 512> kClampedByte = [] {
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
template <bool kHasLeft, bool kHasRight, bool kHasBelow>
inline void DiffusePixel(DiffusionCursor& at, const MappingTable& table, const ErrorSplits& splits) {
  const uint8_t k = table[MappingKey(static_cast<uint8_t>(at.Here[2]), static_cast<uint8_t>(at.Here[1]),
                                     static_cast<uint8_t>(at.Here[0]))];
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

template <bool kHasBelow>
void DiffuseRow(uint8_t* row, uint8_t* rowBelow, const MapArea& area, const MappingTable& table,
                const ErrorSplits& splits, uint8_t* index) {
  DiffusionCursor at{};
  at.Pixel = row + kTrueColourBytes * area.Left;
  at.Index = index + area.Left;
  LoadChannels(at.Pixel, at.Here);
  if constexpr (kHasBelow) {
    at.Below = rowBelow + kTrueColourBytes * area.Left;
    LoadChannels(at.Below, at.BelowHere);
  }
  if (area.Left == area.Right) {
    DiffusePixel<false, false, kHasBelow>(at, table, splits);
    return;
  }
  DiffusePixel<false, true, kHasBelow>(at, table, splits);
  for (int32_t x = area.Left + 1; x < area.Right; ++x) DiffusePixel<true, true, kHasBelow>(at, table, splits);
  DiffusePixel<true, false, kHasBelow>(at, table, splits);
}

// Floyd-Steinberg and Sierra Lite work in the frame itself: each pixel's
// error goes to pixels not yet mapped. Nothing enters the row below the area.
void MapDiffused(PictureBuffer& frame, const MapArea& area, const MappingTable& table, PictureBuffer& output) {
  const ErrorSplits& splits = CurrentErrorTable();
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    if (y < area.Bottom)
      DiffuseRow<true>(frame.Rows[y], frame.Rows[y + 1], area, table, splits, output.Rows[y]);
    else
      DiffuseRow<false>(frame.Rows[y], nullptr, area, table, splits, output.Rows[y]);
    ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

}  // namespace

void MapThroughTree(PictureBuffer& frame, const MapArea& area) {
  PictureBuffer output;
  AllocPicture(output, area.Width, area.Rows);
  StartMappingProgress();
  if (!area.IsEmpty()) {
    const MappingTable& table = CurrentMappingTable();
    const auto indexOf = [&table](uint8_t red, uint8_t green, uint8_t blue) {
      return table[MappingKey(red, green, blue)];
    };
    switch (JobSettings.DitherKind) {
      case DitherKindCode::NoDither: MapPlain(frame, area, table, output); break;
      case DitherKindCode::RandomNoise: MapWithNoise(frame, area, output, indexOf); break;
      case DitherKindCode::Ordered: MapOrdered(frame, area, output, indexOf); break;
      case DitherKindCode::FloydSteinberg:
      case DitherKindCode::SierraLite: MapDiffused(frame, area, table, output); break;
    }
  }
  ProgressDone();
  MovePicture(frame, output);
}
