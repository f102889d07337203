#include "processing/rotation.h"

#include "driver/fatal_error.h"
#include "driver/input_list.h"
#include "driver/job_settings.h"

// Placeholders until rotation and shifting land.
void RotateLayer() {
  if (Layers[JobSettings.CurrentLayer].RotKeyCount == 0) return;
  FatalError("Rotation (/ROT) is not available yet.");
}

// The half pixel that centring an odd-sized picture leaves is dropped; a
// fraction that placement keys ask for ends the run.
void ShiftPicture(float, float) {
  if (Layers[JobSettings.CurrentLayer].LocKeyCount == 0) return;
  FatalError("Sub-pixel placement (/LOC) is not available yet.");
}
