// Mapping to the nearest entry of a refined palette, with every dither.
#include <cstring>

#include "colour/dithered_mapping.h"
#include "colour/frame_mapping.h"
#include "colour/nearest_entry.h"
#include "colour/refine_palette.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

namespace {

// Without the mask, two pixels that differ only in their fourth byte would count as a change of
// colour and cost a new search.
constexpr uint32_t kRgbMask = 0x00FFFFFF;  // blue, green, red of a 4-byte pixel
constexpr int32_t kRowsPerProgress = 4;    // the plain mapping is quick: fewer percentages

// Runs of one colour cost one comparison per pixel.
void MapPlain(NearestEntryTable& table, const PictureBuffer& frame, const MapArea& area, PictureBuffer& output) {
  // Each row starts with colour 0 remembered, so its index must be known before the first pixel;
  // otherwise a row beginning in black would get a wrong index.
  const uint8_t blackIndex = NearestEntry(table, 0, 0, 0);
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
        lastIndex = NearestEntry(table, pixel[kRedByte], pixel[kGreenByte], pixel[kBlueByte]);
      }
      index[x] = lastIndex;
    }
    // Reports after the 4th, 8th and later fourth rows of the area, but passes the row number
    // within the frame, to match area.Rows.
    if ((y - area.Top) % kRowsPerProgress == kRowsPerProgress - 1) ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

}  // namespace

// An empty area skips the mapping but still closes the progress line and replaces the frame by the
// untouched output.
void MapToNearest(PictureBuffer& frame, const MapArea& area) {
  PictureBuffer output;
  AllocPicture(output, area.Width, area.Rows);
  StartMappingProgress();
  NearestEntryTable& table = RefinedEntryTable();
  // The table is captured by reference because a search may add candidate lists to it.
  const auto indexOf = [&table](uint8_t red, uint8_t green, uint8_t blue) {
    return NearestEntry(table, red, green, blue);
  };
  if (!area.IsEmpty()) {
    switch (JobSettings.DitherKind) {
      case DitherKindCode::NoDither: MapPlain(table, frame, area, output); break;
      case DitherKindCode::RandomNoise: MapWithNoise(frame, area, output, indexOf); break;
      case DitherKindCode::Ordered: MapOrdered(frame, area, output, indexOf); break;
      case DitherKindCode::FloydSteinberg:
      case DitherKindCode::SierraLite: MapWithErrorDiffusion(frame, area, output, indexOf); break;
    }
  }
  ProgressDone();
  MovePicture(frame, output);
}
