// The palette preparation once per run, before any output is written.
#include "colour/palette.h"

#include "colour/colour_run.h"
#include "colour/colour_tree.h"
#include "colour/refine_palette.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"

std::array<std::array<uint8_t, 3>, 256> Palette{};

namespace {

// "/NM": the frames keep their indices, so the palette of the first frame's
// picture serves the run.
void TakeFirstPicturePalette(const ComposedFrameSource& composeFrame) {
  const ComposedFrame frame = composeFrame(0);
  for (size_t index = 0; index < Palette.size(); ++index) {
    const std::array<uint8_t, 4>& entry = (*frame.Colours)[index];  // blue, green, red, alpha
    Palette[index] = {entry[2], entry[1], entry[0]};
  }
  FreePicture(frame.Picture);
}

// "/NM" without a palette per picture.
bool TakesFirstPicturePalette() {
  return !JobSettings.RemapColourMapped && JobSettings.PaletteKind != PaletteKindCode::OptimalPerPicture;
}

bool PaletteFromTree(PaletteKindCode kind) {
  return kind == PaletteKindCode::Optimal || kind == PaletteKindCode::FromFile;
}

}  // namespace

std::vector<uint32_t> PaletteFrames() {
  if (TakesFirstPicturePalette()) return {0};
  if (JobSettings.PaletteKind == PaletteKindCode::Optimal) return ScannedFrames();
  return {};
}

void PreparePalette(ColourRun& colour, const ComposedFrameSource& composeFrame,
                    const GroupedFrameSource& groupedFrame) {
  const JobSettingsRecord& settings = JobSettings;
  const PaletteKindCode kind = settings.PaletteKind;
  if (TakesFirstPicturePalette()) {
    TakeFirstPicturePalette(composeFrame);
    return;
  }
  switch (kind) {
    case PaletteKindCode::Optimal: CreatePalette(colour, composeFrame, groupedFrame); break;
    case PaletteKindCode::Fixed332: Build332(); break;
    case PaletteKindCode::Grey: BuildGreyRamp(); break;
    default: break;
  }
  if (!settings.RemapColourMapped || kind == PaletteKindCode::Grey || kind == PaletteKindCode::Fixed332) return;
  if (!ColourTreeIsEmpty(colour.Tree)) {
    SetColourLimit(colour.Tree, kPaletteColourLimit);
    BuildPalette(colour.Tree, PaletteEntryLimit());
    RefinePalette(colour);
  } else if (PaletteFromTree(kind)) {
    // Nothing to make a palette from, so nothing is written; say so rather
    // than end quietly as if the output had been made.
    FatalError("No colours to make a palette from; no output written.");
  }
}
