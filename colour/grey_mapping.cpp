// Mapping to the grey ramp by luminance, with every dither.
#include <algorithm>

#include "colour/dither_tables.h"
#include "colour/error_table.h"
#include "colour/frame_mapping.h"
#include "core/grey_weights.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

namespace {


// A grey becomes a level by the shift, then a cap: with Shift 4 and Levels 16, grey 200 gives
// level 12.
struct GreyScale {
  int Levels;  // GreyLevels
  int Shift;   // GreyShift: a level is a grey shifted right by it
};

// Dither offsets can push a value outside 0 to 255, so the shifted result may be negative or past
// the last level; without the clamp the cast to a byte would wrap it round.
int ClampLevel(int value, const GreyScale& scale) { return std::clamp(value, 0, scale.Levels - 1); }

// Three table reads and two additions per pixel.
void FillGrey(const PictureBuffer& frame, const MapArea& area, PictureBuffer& grey) {
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* out = grey.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += kTrueColourBytes) {
      const int sum = GreyWeights[pixel[kRedByte]][0] + GreyWeights[pixel[kGreenByte]][1] + GreyWeights[pixel[kBlueByte]][2];
      // The cap comes before the cast, as a sum of 256 would otherwise turn white into 0.
      out[x] = static_cast<uint8_t>(std::min(sum, 255));
    }
  }
}

// Shifts of negative values round down.
void LevelsWithNoise(const MapArea& area, PictureBuffer& grey, const GreyScale& scale) {
  // Seeded anew on each call, so a frame's noise doesn't depend on the frames mapped before it.
  NoiseGenerator noise{JobSettings.NoiseSeed};
  const uint32_t span = JobSettings.NoiseSpan;
  const int amplitude = JobSettings.NoiseAmplitude;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    uint8_t* row = grey.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) {
      // Noise is added in grey units, before the shift, so it decides which of two neighbouring
      // levels a grey falls to. The sum must stay signed: at Shift 4, a value of -5 shifts to -1
      // and is clamped to 0.
      const int value = row[x] + static_cast<int>(noise.Draw(span)) - amplitude;
      row[x] = static_cast<uint8_t>(ClampLevel(value >> scale.Shift, scale));
    }
  }
}

void LevelsOrdered(const MapArea& area, PictureBuffer& grey, const GreyScale& scale) {
  const OrderedTable table = MakeOrderedTable();
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    uint8_t* row = grey.Rows[y];
    // The pattern is counted from the area's corner, not the frame's, so it moves with the drawn
    // rectangle.
    const auto cy = static_cast<uint32_t>(y - area.Top);
    for (int32_t x = area.Left; x <= area.Right; ++x) {
      const int value = OrderedRow(table, static_cast<uint32_t>(x - area.Left), cy)[row[x]];
      row[x] = static_cast<uint8_t>(ClampLevel(value >> scale.Shift, scale));
    }
  }
}

void LevelsPlain(const MapArea& area, PictureBuffer& grey, const GreyScale& scale) {
  // With no shift the greys already are the levels.
  if (scale.Shift == 0) return;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    uint8_t* row = grey.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) row[x] = static_cast<uint8_t>(row[x] >> scale.Shift);
  }
}

// The grey frame takes the diffused errors; the levels go to a new buffer.
// A level is the grey shifted down, so the error is what the shift dropped.
void LevelsDiffused(ErrorTables& tables, PictureBuffer& frame, const MapArea& area, PictureBuffer& levels,
                    const GreyScale& scale) {
  const ErrorSplits& table = CurrentErrorTable(tables);
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    uint8_t* row = frame.Rows[y];
    // The last row of the area has none below it, and a null pointer tells SpreadError so.
    uint8_t* rowBelow = y < area.Bottom ? frame.Rows[y + 1] : nullptr;
    uint8_t* out = levels.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) {
      const int grey = row[x];
      // The cap matters when Levels is less than 256 >> Shift: with Levels 10 and Shift 4, grey
      // 200 gives level 9 instead of 12, and the error grows from 8 to 56.
      const int level = std::min(grey >> scale.Shift, scale.Levels - 1);
      out[x] = static_cast<uint8_t>(level);
      const int error = grey - (level << scale.Shift);
      if (error == 0) continue;
      // Changes greys that are still to be read, so pixels must be visited left to right and top
      // to bottom. The two flags keep errors inside the area's left and right edges. Adding
      // kLargestError puts the table's entry for error 0 at that offset.
      SpreadError(row + x, rowBelow == nullptr ? nullptr : rowBelow + x, x > area.Left, x < area.Right, 1,
                  table[error + kLargestError]);
    }
  }
}

}  // namespace

// Turns the frame into greys in a buffer of its own, turns those into levels, and moves the result
// over the frame. Noise, ordered and plain mapping work in place in that buffer; error diffusion
// needs a second one.
void MapToGrey(ErrorTables& tables, PictureBuffer& frame, const MapArea& area) {
  BeginStatusLine();
  StatusWrite(" Mapping... ");
  const JobSettingsRecord& settings = JobSettings;
  // A GreyLevels above 0 wins; otherwise the count follows from the shift, so a GreyShift of 4
  // gives 16 levels.
  const GreyScale scale{settings.GreyLevels > 0 ? settings.GreyLevels : 256 >> settings.GreyShift,
                        settings.GreyShift};
  PictureBuffer grey;
  AllocPicture(grey, area.Width, area.Rows);
  if (!area.IsEmpty()) FillGrey(frame, area, grey);
  switch (settings.DitherKind) {
    case DitherKindCode::RandomNoise: LevelsWithNoise(area, grey, scale); break;
    case DitherKindCode::Ordered: LevelsOrdered(area, grey, scale); break;
    case DitherKindCode::NoDither: LevelsPlain(area, grey, scale); break;
    case DitherKindCode::FloydSteinberg:
    case DitherKindCode::SierraLite: {
      // The true-colour pixels are no longer needed once the greys are made, so the frame takes
      // the greys and collects the errors. The levels then go back to `grey`, so the move after
      // the switch serves every dither alike.
      MovePicture(frame, grey);
      PictureBuffer levels;
      AllocPicture(levels, area.Width, area.Rows);
      LevelsDiffused(tables, frame, area, levels, scale);
      MovePicture(grey, levels);
      break;
    }
  }
  MovePicture(frame, grey);
  StatusWriteLine();
}
