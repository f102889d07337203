#include "driver/schedule_group.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/rounding.h"

namespace {

// Slot k of the kept table takes the node at position k x step, rounded.
int64_t NodeForSlot(uint32_t slot, float step) {
  return RoundHalfEven(static_cast<double>(static_cast<float>(slot) * step));
}

void CheckConflicts(const ChannelGroup& group) {
  if (group.Trail && group.Insert) FatalError("You can't specify both /T and /X.");
  if (group.Trail && group.Average) FatalError("You can't specify both /T and /A.");
  if (group.Average && group.Insert) FatalError("You can't specify both /A and /X.");
}

}  // namespace

void TooManyOutputFrames() { FatalError("No more than 65535 output frames allowed."); }

void ScheduleGroup(Layer& layer, ChannelGroup& group) {
  uint32_t count = group.PictureCount;
  if (count == 0) return;
  CheckConflicts(group);

  if (group.Insert) group.PicturesPerFrame = 2;
  else if (group.PicturesPerFrame == 0) group.PicturesPerFrame = count;

  // "/I" turns into a step that replaces "/K" for this and later groups.
  if (JobSettings.PictureLimit > 0)
    JobSettings.FrameStep = static_cast<float>(count) / static_cast<float>(JobSettings.PictureLimit);
  float step = JobSettings.FrameStep;

  // The frames are worked out before the table is made, so a step that
  // asks for an absurd number of slots ends with a message, not a wrap.
  double kept = static_cast<double>(RoundHalfEven(static_cast<double>(static_cast<float>(count) / step)));
  double perFrame = std::min<double>(group.PicturesPerFrame, kept);
  double frames = 0;
  if (kept == 0) frames = 0;
  else if (group.Trail) frames = kept;
  else if (group.Insert) frames = kept * group.InsertSteps;
  else frames = std::floor(kept / perFrame);
  if (frames > kMaxOutputFrames || kept > UINT32_MAX) TooManyOutputFrames();

  group.PictureCount = static_cast<uint32_t>(kept);
  group.PicturesPerFrame = static_cast<uint32_t>(perFrame);
  group.GroupFrames = static_cast<uint32_t>(frames);
  layer.PictureFrames = std::max(layer.PictureFrames, group.GroupFrames);

  // Every slot whose position rounds to the current node is filled from it,
  // so a step below 1 repeats pictures to stretch the sequence. A repeat node
  // copies the slot before it.
  uint32_t slots = group.PictureCount;
  group.Entries.assign(slots, InputEntry{});
  uint32_t filled = 0;
  int64_t nextNode = 0;
  for (size_t node = 0; node < group.EntryList.size() && filled < slots; ++node) {
    while (static_cast<int64_t>(node) == nextNode && filled < slots) {
      const InputEntry& source = group.EntryList[node];
      if (source.Kind == FileKind::Repeat && filled > 0) group.Entries[filled] = group.Entries[filled - 1];
      else group.Entries[filled] = source;
      ++filled;
      nextNode = NodeForSlot(filled, step);
    }
  }
  // Rounding can put the last positions just past the last node: they
  // repeat the last picture kept.
  for (; filled < slots && filled > 0; ++filled) group.Entries[filled] = group.Entries[filled - 1];
  group.EntryList.clear();
  group.EntryList.shrink_to_fit();
}
