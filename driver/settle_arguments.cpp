// The settlement after the last argument, in its order.
#include <string>

#include "driver/settle_palette_kind.h"
#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "driver/options.h"
#include "driver/output_size.h"
#include "driver/source_speed.h"

namespace {

// Checks the layer and channel numbers, which count from 1, and turns them into indexes from 0.
// LastGroup is itself an index, hence the + 1. Must run once: a second call would step both down
// again.
void CheckSourceName() {
  JobSettingsRecord& settings = JobSettings;
  if (settings.SourceNameLayer < 1 || settings.SourceNameLayer > Layers.size())
    FatalError("Invalid /FO layer specification.");
  const Layer& layer = Layers[settings.SourceNameLayer - 1u];
  if (settings.SourceNameGroup < 1 || settings.SourceNameGroup > layer.LastGroup + 1u)
    FatalError("Invalid /FO channel specification.");
  --settings.SourceNameLayer;
  --settings.SourceNameGroup;
}

// Stills take their names from the frames (the still writers' rule).
void DefaultOutputName() {
  if (!JobSettings.OutputName.empty()) return;
  switch (JobSettings.OutputFormat) {
    case OutputFormatCode::Col:
    case OutputFormatCode::Map: JobSettings.OutputName = "PALETTE"; break;
    case OutputFormatCode::Flic:
    case OutputFormatCode::Van:
    case OutputFormatCode::AnimatedGif: JobSettings.OutputName = "ANIM"; break;
    default: break;
  }
}

}  // namespace

// EndLayer closes the last layer, as "/L" did for those before it. SettlePaletteKind precedes
// SettleOutputSize, which multiplies by the BytesPerPixel it settles; the speed comes last because
// choosing the flic variant needs the output size.
void SettleArguments(ReaderContext& readers) {
  EndLayer();
  CheckSourceName();
  SettlePaletteKind();
  DefaultOutputName();
  JobSettings.NoiseSeed = ClockMs();
  if (JobSettings.OutputFrameCount == 0) FatalError("No input files specified.");
  SettleOutputSize(readers);
  TakeSpeedFromSource(readers);
}
