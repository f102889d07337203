#include "processing/rotation.h"

#include "core/fatal_error.h"
#include "core/layers.h"
#include "core/job_settings.h"

// Placeholders until rotation and shifting land.
void RotateLayer(uint32_t) {
  if (Layers[JobSettings.CurrentLayer].RotKeyCount == 0) return;
  FatalError("Rotation (/ROT) is not available yet.");
}

// The half pixel that centring an odd-sized picture leaves is dropped; a
// fraction that placement keys ask for ends the run.
void ShiftPicture(float, float) {
  if (Layers[JobSettings.CurrentLayer].LocKeyCount == 0) return;
  FatalError("Sub-pixel placement (/LOC) is not available yet.");
}
