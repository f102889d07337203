// The palettes that are computed rather than found: grey ramps and 3/3/2.
#include "colour/palette.h"
#include "core/job_settings.h"

namespace {

// "/G" without a number: an FLI holds 64 greys, everything else 256.
constexpr int16_t kFliGreyLevels = 64;
constexpr int16_t kFullGreyLevels = 256;
constexpr int16_t kFliWidth = 320;
constexpr int16_t kFliHeight = 200;

bool OutputIsFli(const JobSettingsRecord& settings) {
  return settings.OutputFormat == OutputFormatCode::Flic && settings.OutputWidth == kFliWidth &&
         settings.OutputHeight == kFliHeight && !settings.FlcOutput;
}

// 8 - log2(levels) for the powers of two 2 to 256.
uint8_t ShiftForLevels(int16_t levels) {
  uint8_t shift = 8;
  while (shift > 0 && (1 << (8 - shift)) < levels) --shift;
  return shift;
}

}  // namespace

void BuildGreyRamp() {
  JobSettingsRecord& settings = JobSettings;
  if (settings.GreyLevels == -1) settings.GreyLevels = OutputIsFli(settings) ? kFliGreyLevels : kFullGreyLevels;
  settings.GreyShift = ShiftForLevels(settings.GreyLevels);
  for (int level = 0; level < settings.GreyLevels && level < 256; ++level) {
    const auto grey = static_cast<uint8_t>(level << settings.GreyShift);
    Palette[level] = {grey, grey, grey};
  }
}

void Build332() {
  for (int index = 0; index < 256; ++index)
    Palette[index] = {static_cast<uint8_t>(index & 0xE0), static_cast<uint8_t>((index & 0x1C) << 3),
                      static_cast<uint8_t>((index & 0x03) << 6)};
}
