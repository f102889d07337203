/*
 * Drives a whole animation from frame production to the closed file. All steps share one
 * FlicWriterState: set-up fills it from JobSettings, each produced frame lands in Current, and the
 * frame writers compare it with Previous. Frame 1 must be written first, since it opens the file
 * and fills Previous, and the header last, since it closes the file.
 */
#include "output/flic/flic_writer.h"

#include <cassert>
#include <string>

#include "core/console_messages.h"
#include "core/job_settings.h"
#include "output/flic/first_frame_park.h"
#include "output/flic/flic_frame_writer.h"
#include "output/flic/flic_variant.h"

namespace {

void SetUpFlicWriter(FlicWriterState& flic) {
  const JobSettingsRecord& settings = JobSettings;
  flic.Width = static_cast<uint32_t>(settings.OutputWidth);
  flic.Height = static_cast<uint32_t>(settings.OutputHeight);
  flic.BytesPerPixel = settings.BytesPerPixel;
  flic.RawFrameSize = flic.Width * flic.Height * flic.BytesPerPixel;
  flic.Variant = ChooseFlicVariant(flic.BytesPerPixel, flic.Width, flic.Height, settings.FlcOutput,
                                   settings.FlxOutput);
  // The extension depends on the variant, so this must follow ChooseFlicVariant.
  flic.FileName = FlicFileName(settings.OutputName, flic.Variant);
  flic.FrameCount = settings.OutputFrameCount;
  flic.Speed = settings.Speed;
  flic.Tolerance = settings.ColourTolerance;
  flic.FullFrameInterval = settings.FullFrameInterval;
  flic.FrameIndex = 0;
  flic.ActiveTolerance = 0;
  flic.SecondFrameOffset = 0;
  StartChunkSpool(flic.Spool);
  StartLineBuffer(flic.Line, flic.Width * flic.BytesPerPixel);
  // Previous needs its rows up front because WriteFirstFrame copies into them; Current is left for
  // produceFrame.
  AllocPicture(flic.Previous, flic.Width * flic.BytesPerPixel, flic.Height);
}

void ReleaseFlicWriter(FlicWriterState& flic) {
  FreePicture(flic.Current);
  FreePicture(flic.Previous);
  ReleaseLineBuffer(flic.Line);
  ReleaseChunkSpool(flic.Spool);
}

// Every frame has the settled shape; the encoders rely on it.
void ProduceInto(const FrameSource& produceFrame, uint16_t index, FlicWriterState& flic) {
  LabelOutputFrame(index, flic.FrameCount);
  produceFrame(index, flic.Current);
  assert(flic.Current.BytesPerRow == flic.Width * flic.BytesPerPixel && flic.Current.RowCount == flic.Height);
}

}  // namespace

void WriteFlic(const FrameSource& produceFrame) {
  const uint32_t startTime = ClockMs();
  FlicWriterState flic;
  SetUpFlicWriter(flic);
  OpenStatusLine("Creating " + flic.FileName + "...");

  const uint16_t frames = flic.FrameCount;
  ProduceInto(produceFrame, 0, flic);
  // With one frame the loop below never runs and Current stays in memory, so nothing needs
  // parking.
  if (frames > 1) {
    ParkFirstFrame(flic.Current);
    WriteFirstFrame(flic);
    FreePicture(flic.Current);
  } else {
    WriteFirstFrame(flic);  // the ring frame compares frame 1 with itself
  }

  // For 3 frames this writes indexes 1 and 2; the ring frame makes a fourth, while the header
  // still counts 3.
  for (uint16_t i = 1; i < frames; ++i) {
    // Must be set before WriteDeltaFrame, which picks the tolerance from it.
    flic.FrameIndex = i;
    ProduceInto(produceFrame, i, flic);
    WriteDeltaFrame(flic);
    FreePicture(flic.Current);  // after the swap, the frame before
  }

  if (frames > 1) {
    // The loop freed Current, and RestoreFirstFrame reads into rows that already exist.
    AllocPicture(flic.Current, flic.Width * flic.BytesPerPixel, flic.Height);
    RestoreFirstFrame(flic.Current);
  }
  flic.FrameIndex = 0;
  WriteDeltaFrame(flic);  // the ring frame: frame 1 as the change from the last
  WriteFlicHeader(flic);
  ReleaseFlicWriter(flic);

  CloseStatusLine("Created " + flic.FileName + ",", startTime);
}
