// The palette kind and output depth settled against the output format.
#include "driver/settle_palette_kind.h"

#include "colour/palette_kind.h"
#include "core/job_settings.h"
#include "driver/output_depth.h"

namespace {

constexpr int16_t kRleGreyLevels = 64;  // MindImage RLE pictures hold 64 greys
constexpr uint8_t kRleGreyShift = 2;

// An animated GIF counts here too: each frame can carry its own colour table.
bool OwnPaletteStill(OutputFormatCode format) {
  return format == OutputFormatCode::Gif || format == OutputFormatCode::Pcx || format == OutputFormatCode::Tga ||
         format == OutputFormatCode::Png || format == OutputFormatCode::AnimatedGif;
}

bool BitmapStill(OutputFormatCode format) {
  return format == OutputFormatCode::Bmp || format == OutputFormatCode::Dib;
}

}  // namespace

void SettlePaletteKind() {
  JobSettingsRecord& settings = JobSettings;
  OutputFormatCode format = settings.OutputFormat;
  const bool animatedGif = format == OutputFormatCode::AnimatedGif;
  // An animated GIF has one palette unless /PF asks for one per frame.
  bool perPicture = animatedGif ? settings.PalettePerFrame && !settings.SharedPaletteForStills
                                : !settings.SharedPaletteForStills;

  if (format == OutputFormatCode::Rle) {
    settings.PaletteKind = PaletteKindCode::Grey;
    settings.GreyShift = kRleGreyShift;
    if (settings.GreyLevels <= 0) settings.GreyLevels = kRleGreyLevels;
  } else if (OwnPaletteStill(format) && settings.PaletteKind == PaletteKindCode::Optimal && perPicture) {
    settings.PaletteKind = PaletteKindCode::OptimalPerPicture;
  }

  if (settings.PaletteKind == PaletteKindCode::Grey) settings.BytesPerPixel = 1;
  // An animated GIF's frames keep still where the pictures do; unless asked
  // otherwise it has a refined palette and Floyd-Steinberg error diffusion.
  if (animatedGif) {
    settings.StableFrames = true;
    if (!settings.DitherGiven) settings.DitherKind = DitherKindCode::FloydSteinberg;
    if (!settings.PlainPaletteAsked) settings.RefinedPalette = true;
  }
  if (settings.PlainPaletteAsked) settings.RefinedPalette = false;

  if (settings.BytesPerPixel == 0) {
    settings.BytesPerPixel = DefaultBytesPerPixel(format);
  } else {
    CheckOutputDepth();
    if (BitmapStill(format) && settings.BytesPerPixel == 1 && settings.PaletteKind == PaletteKindCode::Optimal &&
        perPicture)
      settings.PaletteKind = PaletteKindCode::OptimalPerPicture;
  }

  if (settings.DitherKind == DitherKindCode::Ordered && settings.OrderedStrength == -1)
    settings.OrderedStrength = DefaultOrderedStrength(settings.PaletteKind);

  // The greyscale TIFF writer makes its own grey values.
  if (settings.BytesPerPixel != 1 || format == OutputFormatCode::Tiff)
    settings.PaletteKind = PaletteKindCode::TrueColour;
}
