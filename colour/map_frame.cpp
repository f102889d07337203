#include "colour/map_frame.h"

#include <algorithm>

#include "colour/frame_mapping.h"
#include "driver/console_messages.h"
#include "driver/fatal_error.h"
#include "driver/job_settings.h"
#include "driver/rounding.h"
#include "processing/compose.h"

std::array<std::array<uint8_t, 3>, 256> GreyWeights{};

// The weights are products of 32-bit floats, rounded: 0.59f is a little
// below 0.59, so 50 x 0.59 gives 29, not the 30 of exact arithmetic.
void BuildGreyWeights() {
  constexpr float kRedWeight = 0.30f, kGreenWeight = 0.59f, kBlueWeight = 0.11f;
  for (int v = 0; v < 256; ++v) {
    const float value = static_cast<float>(v);
    GreyWeights[v] = {static_cast<uint8_t>(RoundHalfEven(value * kRedWeight)),
                      static_cast<uint8_t>(RoundHalfEven(value * kGreenWeight)),
                      static_cast<uint8_t>(RoundHalfEven(value * kBlueWeight))};
  }
}

MapArea AreaToMap(const PictureBuffer& frame, uint32_t bytesPerPixel) {
  const uint32_t width = frame.BytesPerRow / bytesPerPixel;
  return {std::max(DrawnRect.Left, 0),
          std::max(DrawnRect.Top, 0),
          std::min(DrawnRect.Right, static_cast<int32_t>(width) - 1),
          std::min(DrawnRect.Bottom, static_cast<int32_t>(frame.RowCount) - 1),
          width,
          frame.RowCount};
}

void StartMappingProgress() {
  BeginStatusLine();
  StatusWrite(" Mapping, ");
  ProgressStart();
}

void MapFrame() {
  switch (JobSettings.PaletteKind) {
    case PaletteKindCode::Optimal:
    case PaletteKindCode::OptimalPerPicture:
    case PaletteKindCode::FromFile: MapThroughTree(); return;
    case PaletteKindCode::Grey: MapToGrey(); return;
    case PaletteKindCode::Fixed332: MapTo332(); return;
    case PaletteKindCode::TrueColour:
      if (JobSettings.BytesPerPixel == 2) {
        PackPixels15();
        return;
      }
      if (JobSettings.BytesPerPixel == 3) {
        PackPixels24();
        return;
      }
      break;
  }
  FatalError("Some palette types not supported yet.");
}
