// The noise, ordered and error-diffusion dithers, shared by the mappings that
// differ only in how a dithered colour becomes an index (the tree walk, the
// nearest refined entry, the 3/3/2 bits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/dither_tables.h"
#include "colour/error_table.h"
#include "colour/frame_mapping.h"
#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

// The same noise value is added to all three components; the frame is not changed.
template <typename IndexOf>
void MapWithNoise(const PictureBuffer& frame, const MapArea& area, PictureBuffer& output, IndexOf indexOf) {
  NoiseGenerator noise{JobSettings.NoiseSeed};
  const uint32_t span = JobSettings.NoiseSpan;
  const int amplitude = JobSettings.NoiseAmplitude;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* index = output.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += kTrueColourBytes) {
      const int n = static_cast<int>(noise.Draw(span)) - amplitude;
      index[x] = indexOf(ClampToByte(pixel[kRedByte] + n), ClampToByte(pixel[kGreenByte] + n), ClampToByte(pixel[kBlueByte] + n));
    }
    ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

// The matrix phases start at the area's top left corner.
template <typename IndexOf>
void MapOrdered(const PictureBuffer& frame, const MapArea& area, PictureBuffer& output, IndexOf indexOf) {
  const OrderedTable table = MakeOrderedTable();
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* index = output.Rows[y];
    const auto cy = static_cast<uint32_t>(y - area.Top);
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += kTrueColourBytes) {
      const std::array<int16_t, 256>& values = OrderedRow(table, static_cast<uint32_t>(x - area.Left), cy);
      index[x] = indexOf(ClampToByte(values[pixel[kRedByte]]), ClampToByte(values[pixel[kGreenByte]]),
                         ClampToByte(values[pixel[kBlueByte]]));
    }
    ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

// Floyd-Steinberg and Sierra Lite work in the frame itself: each pixel's
// error against the Palette colour of its index goes to pixels not yet
// mapped. Nothing enters the row below the area.
template <typename IndexOf>
void MapWithErrorDiffusion(PictureBuffer& frame, const MapArea& area, PictureBuffer& output, IndexOf indexOf) {
  const std::array<ErrorSplit, 2 * kLargestError + 1>& table = CurrentErrorTable();
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    uint8_t* row = frame.Rows[y];
    uint8_t* rowBelow = y < area.Bottom ? frame.Rows[y + 1] : nullptr;
    uint8_t* index = output.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) {
      uint8_t* pixel = row + kTrueColourBytes * x;
      const uint8_t k = indexOf(pixel[kRedByte], pixel[kGreenByte], pixel[kBlueByte]);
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
