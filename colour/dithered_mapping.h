// The noise and ordered dithers, shared by the mappings that differ only in
// how a dithered colour becomes an index (the tree walk, the nearest refined
// entry, the 3/3/2 bits). Error diffusion is in diffusion_loop.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/dither_tables.h"
#include "colour/error_table.h"
#include "colour/frame_mapping.h"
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
