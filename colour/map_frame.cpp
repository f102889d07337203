/*
 * Turns a true-colour frame into palette indices or packed pixels, choosing the mapper by palette
 * kind. MapFrame and MapFrameAlike share one path: the drawn rectangle is clipped to the frame,
 * unchanged pixels are marked while their colours can still be read, the mapper replaces the
 * frame, and the marked pixels get their earlier indices back. MapsFramesAlike is to be asked
 * before MapFrameAlike is used, as it also fills the table that mapping through the tree reads.
 */
#include "colour/map_frame.h"

#include <algorithm>

#include "colour/colour_run.h"
#include "colour/frame_mapping.h"
#include "colour/mapping_table.h"
#include "colour/refine_palette.h"
#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"

// Bounds are inclusive. A row of 400 bytes at 4 bytes per pixel is 100 wide, so a Right of 120
// becomes 99. A rectangle wholly outside ends up with Right below Left or Bottom below Top, and
// loops over it do nothing.
MapArea AreaToMap(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t bytesPerPixel) {
  const uint32_t width = frame.BytesPerRow / bytesPerPixel;
  return {std::max(drawn.Left, 0),
          std::max(drawn.Top, 0),
          std::min(drawn.Right, static_cast<int32_t>(width) - 1),
          std::min(drawn.Bottom, static_cast<int32_t>(frame.RowCount) - 1),
          width,
          frame.RowCount};
}

void StartMappingProgress() {
  BeginStatusLine();
  StatusWrite(" Mapping, ");
  ProgressStart();
}

namespace {

void MapFrameWith(ColourTreeRecord& tree, RefinedPaletteRecord& refined, ErrorTables& diffusion, PictureBuffer& frame,
                  const DrawnRectangle& drawn, StableFrames* stable) {
  const MapArea area = AreaToMap(frame, drawn, kTrueColourBytes);
  const JobSettingsRecord& settings = JobSettings;
  const bool makesIndices = settings.PaletteKind != PaletteKindCode::TrueColour;
  // Has to come before the mapping, which overwrites the colours being compared.
  if (stable != nullptr && makesIndices) MarkStablePixels(*stable, frame, area);
  // Null for the first frame, when there are no earlier indices to keep.
  const PictureBuffer* kept = stable != nullptr && makesIndices && stable->HasPrevious ? &stable->Kept : nullptr;
  switch (settings.PaletteKind) {
    case PaletteKindCode::Optimal:
    case PaletteKindCode::OptimalPerPicture:
    case PaletteKindCode::FromFile:
      if (PaletteIsRefined(refined))
        MapToNearest(refined, diffusion, frame, area, kept);
      else
        MapThroughTree(tree, diffusion, frame, area, kept);
      break;
    case PaletteKindCode::Grey: MapToGrey(diffusion, frame, area); break;
    case PaletteKindCode::Fixed332: MapTo332(frame, area); break;
    case PaletteKindCode::TrueColour:
      if (settings.BytesPerPixel == 2) {
        PackPixels15(frame, area);
        // Returns past the restore below, since packed pixels hold no indices.
        return;
      }
      if (settings.BytesPerPixel == 3) {
        PackPixels24(frame, area);
        return;
      }
      FatalError("Some palette types not supported yet.");
  }
  if (stable != nullptr) RestoreStablePixels(*stable, frame, area);
}

}  // namespace

void MapFrame(ColourRun& colour, PictureBuffer& frame, const DrawnRectangle& drawn, StableFrames* stable) {
  MapFrameWith(colour.Tree, colour.Refined, colour.Diffusion, frame, drawn, stable);
}

bool MapsFramesAlike(ColourRun& colour) {
  const JobSettingsRecord& settings = JobSettings;
  switch (settings.PaletteKind) {
    case PaletteKindCode::Optimal:
    case PaletteKindCode::FromFile:
      // A refined palette is mapped by MapToNearest, not through the table made below.
      if (PaletteIsRefined(colour.Refined) || !settings.RemapColourMapped) return false;
      // Made now, so that every later mapping only reads it.
      CurrentMappingTable(colour.Tree);
      return true;
    case PaletteKindCode::Grey:
    case PaletteKindCode::Fixed332: return settings.RemapColourMapped;
    case PaletteKindCode::TrueColour: return settings.RemapColourMapped && settings.OutputFormat == OutputFormatCode::Flic;
    // OptimalPerPicture ends here, so its frames are not mapped alike.
    default: return false;
  }
}

void MapFrameAlike(ColourRun& colour, ErrorTables& diffusion, PictureBuffer& frame, const DrawnRectangle& drawn) {
  MapFrameWith(colour.Tree, colour.Refined, diffusion, frame, drawn, nullptr);
}
