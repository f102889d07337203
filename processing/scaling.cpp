#include "processing/scaling.h"

#include "core/fatal_error.h"
#include "core/layers.h"
#include "core/job_settings.h"
#include "processing/compose.h"

namespace {

constexpr int32_t kOutputSize = -1;

// Placeholder until the scalers land: a picture that already has the
// target size needs no scaling; any other ends the run.
void ScaleToTarget() {
  const Layer& layer = Layers[JobSettings.CurrentLayer];
  const int32_t width = layer.ScaleWidth == kOutputSize ? JobSettings.OutputWidth : layer.ScaleWidth;
  const int32_t height = layer.ScaleHeight == kOutputSize ? JobSettings.OutputHeight : layer.ScaleHeight;
  if (width == PictureWidth && height == PictureHeight) return;
  FatalError("Scaling (/SC) is not available yet.");
}

}  // namespace

void ScaleSmooth() { ScaleToTarget(); }
void ScaleFast() { ScaleToTarget(); }
