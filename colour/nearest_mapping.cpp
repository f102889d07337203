// Mapping to the nearest entry of a refined palette, with every dither. The
// plain and error-diffusion mappings run the loops of diffusion_loop.h.
#include "colour/diffusion_loop.h"
#include "colour/dithered_mapping.h"
#include "colour/frame_mapping.h"
#include "colour/nearest_entry.h"
#include "colour/refine_palette.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

// Mapping writes to a separate picture of the area's size, so frame's pixels stay as they were
// until the finished output is moved into it.
void MapToNearest(RefinedPaletteRecord& refined, ErrorTables& tables, PictureBuffer& frame, const MapArea& area,
                  const PictureBuffer* kept) {
  PictureBuffer output;
  AllocPicture(output, area.Width, area.Rows);
  StartMappingProgress();
  NearestEntryTable& table = RefinedEntryTable(refined);
  // Noise and ordered dither look up separate components, the plain and diffused loops whole
  // pixels; both lambdas refer to the one table held in refined.
  const auto indexOf = [&table](uint8_t red, uint8_t green, uint8_t blue) {
    return NearestEntry(table, red, green, blue);
  };
  const auto indexOfPixel = [&table](uint32_t pixel) { return NearestEntryOfPixel(table, pixel); };
  // An empty area skips the mapping, yet progress is still ended and frame still receives output.
  if (!area.IsEmpty()) {
    switch (JobSettings.DitherKind) {
      case DitherKindCode::NoDither: MapPlainRows(frame, area, indexOfPixel, output); break;
      case DitherKindCode::RandomNoise: MapWithNoise(frame, area, output, indexOf); break;
      case DitherKindCode::Ordered: MapOrdered(frame, area, output, indexOf); break;
      case DitherKindCode::FloydSteinberg:
      // Only the error-diffusion kinds use tables and kept.
      case DitherKindCode::SierraLite: MapDiffusedRows(tables, frame, area, indexOfPixel, output, kept); break;
    }
  }
  ProgressDone();
  MovePicture(frame, output);
}
