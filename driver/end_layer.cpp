// Closing a layer: its last group is scheduled, its keys become tables and
// its frame count is fixed.
#include <algorithm>
#include <string>

#include "core/fatal_error.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "driver/options.h"
#include "driver/schedule_group.h"

namespace {

constexpr float kLatestFirstKeyTime = 0.00001f;  // percent

}  // namespace

void EndLayer() {
  Layer& layer = CurrentLayerRecord();
  ScheduleGroup(layer, layer.Groups[layer.LastGroup]);
  if (layer.PictureFrames == 0)
    FatalError("No files specified for layer " + std::to_string(JobSettings.CurrentLayer) + ".");

  if (!layer.RotKeys.empty()) {
    if (layer.RotKeys.front().Time > kLatestFirstKeyTime) FatalError("Time for first /ROT must be <= 0%.");
    layer.RotTable = std::move(layer.RotKeys);
    layer.RotKeys.clear();
    layer.RotKeyCount = static_cast<uint16_t>(layer.RotTable.size());
  }
  if (layer.LocVertical == kPlaceUnset) layer.LocVertical = kPlaceCentre;
  if (layer.LocHorizontal == kPlaceUnset) layer.LocHorizontal = kPlaceCentre;
  if (!layer.LocKeys.empty()) {
    if (layer.LocKeys.front().Time > kLatestFirstKeyTime) FatalError("Time for first /LOC must be <= 0%.");
    layer.LocTable = std::move(layer.LocKeys);
    layer.LocKeys.clear();
    layer.LocKeyCount = static_cast<uint16_t>(layer.LocTable.size());
  }

  // Ping-pong runs the pictures forward and back without repeating either end.
  uint32_t frames = layer.PictureFrames;
  layer.FrameCount = layer.PingPong && frames > 0 ? 2 * frames - 2 : frames;
  if (layer.FrameCount > kMaxOutputFrames) TooManyOutputFrames();
  JobSettings.OutputFrameCount = static_cast<uint16_t>(std::max<uint32_t>(JobSettings.OutputFrameCount, layer.FrameCount));
}
