#include "driver/frame_loop.h"

#include <string>
#include <vector>

#include "colour/colour_run.h"
#include "colour/colour_tree.h"
#include "colour/frame_palettes.h"
#include "colour/map_frame.h"
#include "colour/refine_palette.h"
#include "core/grey_weights.h"
#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "driver/gamma_table.h"
#include "core/input_buffer.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "driver/frame_feed.h"
#include "output/bmp_writer.h"
#include "output/flic/flic_writer.h"
#include "output/gif_animation_writer.h"
#include "output/gif_writer.h"
#include "output/mindimage_writer.h"
#include "output/pcx_writer.h"
#include "output/png_writer.h"
#include "output/targa_writer.h"
#include "output/tiff_writer.h"
#include "output/van_writer.h"
#include "processing/compose.h"

namespace {

using StillWriter = void (*)(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex,
                            const FrameNames& names);

// The writer of each still format.
StillWriter StillWriterFor(OutputFormatCode format) {
  switch (format) {
    case OutputFormatCode::Gif:  return WriteGif;
    case OutputFormatCode::Pcx:  return WritePcx;
    case OutputFormatCode::Rle:  return WriteMindImage;
    case OutputFormatCode::Tga:  return WriteTarga;
    case OutputFormatCode::Png:  return WritePng;
    case OutputFormatCode::Dib:
    case OutputFormatCode::Bmp:  return WriteBmp;
    case OutputFormatCode::Tiff: return WriteTiff;
    default:                     return nullptr;
  }
}

bool IsAnimationOutput(OutputFormatCode format) {
  return format == OutputFormatCode::Flic || format == OutputFormatCode::Van ||
         format == OutputFormatCode::AnimatedGif;
}

void WriteStillFrame(const ComposedFrame& frame, uint32_t index, const FrameNames& names) {
  StillWriter writer = StillWriterFor(JobSettings.OutputFormat);
  if (writer != nullptr) writer(frame.Picture, frame.Drawn, index, names);
}

// The colour-mapped picture's own colours become the output palette.
void TakeInputPalette(const ComposedFrame& frame) {
  for (size_t index = 0; index < Palette.size(); ++index) {
    const std::array<uint8_t, 4>& entry = (*frame.Colours)[index];  // blue, green, red, alpha
    Palette[index] = {entry[2], entry[1], entry[0]};
  }
}

// With `palettes` (the frames of an animation), the palette stays close to
// the frame before's.
void BuildPicturePalette(ColourRun& colour, const ComposedFrame& frame, FramePalettes* palettes) {
  if (!JobSettings.RemapColourMapped) {
    TakeInputPalette(frame);
    return;
  }
  ResetColourTree(colour.Tree, JobSettings.MaxColors);
  ScanPicture(colour, frame);
  SetColourLimit(colour.Tree, kPaletteColourLimit);
  std::vector<ColourLeaf> colours;
  if (palettes != nullptr) colours = ColourTreeLeaves(colour.Tree);
  BuildPalette(colour.Tree, PaletteEntryLimit());
  RefinePalette(colour);
  if (palettes == nullptr) return;
  const bool refined = PaletteIsRefined(colour.Refined);
  const int32_t entries =
      refined ? static_cast<int32_t>(RefinedEntryCount(colour.Refined)) : ColourTreeLeafCount(colour.Tree);
  const int32_t used = SettleFramePalette(*palettes, colour.Tree, frame, colours, entries);
  // The refined palette maps by a table of its own entries.
  if (refined) RestartRefinedEntries(colour.Refined, static_cast<size_t>(used));
}

bool UsesErrorDiffusion() {
  return JobSettings.DitherKind == DitherKindCode::FloydSteinberg ||
         JobSettings.DitherKind == DitherKindCode::SierraLite;
}

// The animation writers take each frame over from the composition.
void ProduceAnimation(FrameFeed& feed, ColourRun& colour, void (*writeAnimation)(const FrameSource&)) {
  // The error-diffusion table lives for the whole output run.
  const bool errorDiffusion = UsesErrorDiffusion();
  if (errorDiffusion) StartErrorTable(colour.Diffusion);
  StableFrames stable;
  StartStableFrames(stable, JobSettings.ColourTolerance);
  StableFrames* const keep = JobSettings.StableFrames ? &stable : nullptr;
  FramePalettes palettes;
  FramePalettes* const staying = JobSettings.StableFrames ? &palettes : nullptr;
  writeAnimation([&feed, &colour, keep, staying](uint32_t index, PictureBuffer& frame) {
    ProduceFrame(feed, colour, index, keep, staying);
    MovePicture(frame, feed.Current.Picture);
  });
  ReleaseStableFrames(stable);
  if (errorDiffusion) ReleaseErrorTable(colour.Diffusion);
}

std::vector<uint32_t> EveryFrame() {
  std::vector<uint32_t> order(JobSettings.OutputFrameCount);
  for (uint32_t index = 0; index < order.size(); ++index) order[index] = index;
  return order;
}

// Everything the run holds, in the order it was made.
void ReleaseRun(ReaderContext& readers, ColourRun& colour) {
  ReleaseReaderContext(readers);
  ReleaseLayers();
  ReleaseTree(colour.Tree);
  ReleaseRefinedPalette(colour);
  ReleaseInputBuffer();
  ReleaseOutputBuffer();
}

}  // namespace

void BuildGammaTables() {
  for (Layer& layer : Layers)
    for (ChannelGroup& group : layer.Groups) BuildGammaTable(group.Gamma, group.GammaTable);
}

void ProduceFrame(FrameFeed& feed, ColourRun& colour, uint32_t index, StableFrames* stable, FramePalettes* palettes) {
  const JobSettingsRecord& settings = JobSettings;
  const OutputFormatCode format = settings.OutputFormat;
  const ComposedFrame frame = TakeFedFrame(feed, index);
  const FrameNames& names = feed.Current.Names;
  const bool mapped = feed.Current.IsMapped;
  if (!settings.RemapColourMapped && !frame.ColourMapped)
    FatalError("Can't specify /NM unless you're using colormapped pictures.");
  // Kept indices have no true-colour form to be written or packed in.
  if (!settings.RemapColourMapped && settings.PaletteKind == PaletteKindCode::TrueColour)
    FatalError("Pictures kept colour-mapped with /NM need 8-bit output.");

  const bool perPictureTree =
      settings.PaletteKind == PaletteKindCode::OptimalPerPicture && settings.RemapColourMapped;
  if (settings.PaletteKind != PaletteKindCode::TrueColour) {
    if (settings.PaletteKind == PaletteKindCode::OptimalPerPicture) BuildPicturePalette(colour, frame, palettes);
    if (settings.RemapColourMapped && !mapped) MapFrame(colour, frame.Picture, frame.Drawn, stable);
    if (!IsAnimationOutput(format)) WriteStillFrame(frame, index, names);
  } else if (format == OutputFormatCode::Flic) {
    // packs the pixels into the flic's 15-bit or 24-bit form
    if (!mapped) MapFrame(colour, frame.Picture, frame.Drawn);
  } else if (!IsAnimationOutput(format)) {
    WriteStillFrame(frame, index, names);
  }

  // The animation writers keep the frame to compare the next one with.
  if (!IsAnimationOutput(format)) FreePicture(frame.Picture);
  if (perPictureTree) ReleaseTree(colour.Tree);
}

void ProduceStillPictures(FrameFeed& feed, ColourRun& colour) {
  const uint32_t writeStart = ClockMs();
  const bool errorDiffusion = UsesErrorDiffusion();
  if (errorDiffusion) StartErrorTable(colour.Diffusion);
  const uint32_t frameCount = JobSettings.OutputFrameCount;
  for (uint32_t index = 0; index < frameCount; ++index) {
    LabelOutputFrame(index, frameCount);
    ProduceFrame(feed, colour, index);
    PollEscape();
  }
  if (errorDiffusion) ReleaseErrorTable(colour.Diffusion);
  StatusWrite(" (Time: ");
  WriteElapsed(ClockMs() - writeStart);
  StatusWrite(")");
}

void ProduceOutput(ReaderContext& readers, ColourRun& colour) {
  BuildGreyWeights();
  BuildGammaTables();
  const bool ahead = ComposesAhead();
  // The composition belongs to whichever thread composes the frames.
  FrameComposition work;
  const ComposedFrameSource compose = [&work, &readers](uint32_t index) {
    return ComposeFrame(work, index, readers);
  };
  FrameFeed feed;
  {
    // A run whose frames give no colour for an octree palette ends here with
    // its message, before any output file is made.
    // The composing thread also groups each frame's pixels for the scan; the
    // scan then needs the picture itself only for the "/HQ" histogram.
    const FeedWork scanWork{JobSettings.PaletteKind == PaletteKindCode::Optimal, JobSettings.RefinedPalette};
    StartFrameFeed(feed, compose, PaletteFrames(), ahead, scanWork);
    PreparePalette(
        colour, [&feed](uint32_t index) { return TakeFedFrame(feed, index); },
        [&feed] { return TakenFrameGrouping(feed); });
    StopFrameFeed(feed);
    FreePicture(feed.Current.Picture);
  }

  const OutputFormatCode format = JobSettings.OutputFormat;
  if (format != OutputFormatCode::Col && format != OutputFormatCode::Map) {
    // Frames that map alike are mapped by whichever thread is free.
    FeedWork outputWork;
    if (ahead && !JobSettings.StableFrames && MapsFramesAlike(colour)) outputWork.MapAlike = &colour;
    StartFrameFeed(feed, compose, EveryFrame(), ahead, outputWork);
  }
  switch (format) {
    case OutputFormatCode::Col:  WriteColFile(); break;
    case OutputFormatCode::Map:  WriteMapFile(); break;
    case OutputFormatCode::Van:  ProduceAnimation(feed, colour, WriteVan); break;
    case OutputFormatCode::Flic: ProduceAnimation(feed, colour, WriteFlic); break;
    case OutputFormatCode::AnimatedGif: ProduceAnimation(feed, colour, WriteAnimatedGif); break;
    default:                     ProduceStillPictures(feed, colour); break;
  }
  StopFrameFeed(feed);
  FreePicture(feed.Current.Picture);

  FreePicture(work.Frame);
  ReleaseRun(readers, colour);
  StatusWrite("Total time: ");
  WriteElapsed(ClockMs() - RunStartTime);
  StatusWriteLine();
}
