// Mapping through the completed colour tree, with every dither.
#include <cstring>

#include "colour/dither_tables.h"
#include "colour/dithered_mapping.h"
#include "colour/error_table.h"
#include "colour/frame_mapping.h"
#include "colour/palette.h"
#include "colour/tree_node.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;  // blue, green, red of a 4-byte pixel
constexpr int32_t kRowsPerProgress = 4;  // the plain mapping is quick: fewer percentages

// Runs of one colour cost one comparison per pixel. Each row starts from
// black with black's own index.
void MapPlain(const PictureBuffer& frame, const MapArea& area, PictureBuffer& output) {
  const uint8_t blackIndex = WalkToIndex(0, 0, 0);
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* index = output.Rows[y];
    uint32_t lastColour = 0;
    uint8_t lastIndex = blackIndex;
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += kTrueColourBytes) {
      uint32_t colour;
      std::memcpy(&colour, pixel, sizeof colour);
      colour &= kRgbMask;
      if (colour != lastColour) {
        lastColour = colour;
        lastIndex = WalkToIndex(pixel[kRedByte], pixel[kGreenByte], pixel[kBlueByte]);
      }
      index[x] = lastIndex;
    }
    if ((y - area.Top) % kRowsPerProgress == kRowsPerProgress - 1) ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

// Floyd-Steinberg and Sierra Lite work in the frame itself: each pixel's
// error goes to pixels not yet mapped. Nothing enters the row below the area.
void MapDiffused(PictureBuffer& frame, const MapArea& area, PictureBuffer& output) {
  const std::array<ErrorSplit, 2 * kLargestError + 1>& table = CurrentErrorTable();
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    uint8_t* row = frame.Rows[y];
    uint8_t* rowBelow = y < area.Bottom ? frame.Rows[y + 1] : nullptr;
    uint8_t* index = output.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) {
      uint8_t* pixel = row + kTrueColourBytes * x;
      const uint8_t k = WalkToIndex(pixel[kRedByte], pixel[kGreenByte], pixel[kBlueByte]);
      index[x] = k;
      const std::array<uint8_t, 3>& entry = Palette[k];  // red, green, blue
      const int errorRed = pixel[kRedByte] - entry[0];
      const int errorGreen = pixel[kGreenByte] - entry[1];
      const int errorBlue = pixel[kBlueByte] - entry[2];
      if ((errorRed | errorGreen | errorBlue) == 0) continue;
      const bool hasLeft = x > area.Left;
      const bool hasRight = x < area.Right;
      uint8_t* below = rowBelow == nullptr ? nullptr : rowBelow + kTrueColourBytes * x;
      if (errorBlue != 0)
        SpreadError(pixel + kBlueByte, below ? below + kBlueByte : nullptr, hasLeft, hasRight, kTrueColourBytes,
                    table[errorBlue + kLargestError]);
      if (errorGreen != 0)
        SpreadError(pixel + kGreenByte, below ? below + kGreenByte : nullptr, hasLeft, hasRight, kTrueColourBytes,
                    table[errorGreen + kLargestError]);
      if (errorRed != 0)
        SpreadError(pixel + kRedByte, below ? below + kRedByte : nullptr, hasLeft, hasRight, kTrueColourBytes,
                    table[errorRed + kLargestError]);
    }
    ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

}  // namespace

void MapThroughTree(PictureBuffer& frame, const MapArea& area) {
  PictureBuffer output;
  AllocPicture(output, area.Width, area.Rows);
  StartMappingProgress();
  if (!area.IsEmpty()) {
    switch (JobSettings.DitherKind) {
      case DitherKindCode::NoDither: MapPlain(frame, area, output); break;
      case DitherKindCode::RandomNoise: MapWithNoise(frame, area, output, WalkToIndex); break;
      case DitherKindCode::Ordered: MapOrdered(frame, area, output, WalkToIndex); break;
      case DitherKindCode::FloydSteinberg:
      case DitherKindCode::SierraLite: MapDiffused(frame, area, output); break;
    }
  }
  ProgressDone();
  MovePicture(frame, output);
}
