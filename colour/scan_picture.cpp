// Adding the colours of composed frames to the colour tree.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "colour/colour_tree.h"
#include "colour/refine_palette.h"
#include "colour/tree_node.h"
#include "core/console_messages.h"
#include "core/frame_source.h"
#include "core/job_settings.h"
#include "input/reader_state.h"

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;  // blue, green, red of a pixel; alpha is ignored

struct ScanArea {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
};

// The drawn rectangle, kept inside the picture.
ScanArea AreaToScan(const PictureBuffer& picture, const DrawnRectangle& drawn, uint32_t bytesPerPixel) {
  const int32_t width = static_cast<int32_t>(picture.BytesPerRow / bytesPerPixel);
  const int32_t rows = static_cast<int32_t>(picture.RowCount);
  return {std::max(drawn.Left, 0), std::max(drawn.Top, 0), std::min(drawn.Right, width - 1),
          std::min(drawn.Bottom, rows - 1)};
}

void ScanIndices(const PictureBuffer& picture, const DrawnRectangle& drawn) {
  const ScanArea area = AreaToScan(picture, drawn, 1);
  std::array<uint32_t, 256> counts{};
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* row = picture.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) ++counts[row[x]];
  }
  for (int index = 0; index < 256; ++index) {
    if (counts[index] == 0) continue;
    const std::array<uint8_t, 4>& entry = InputPalette[index];  // blue, green, red, alpha
    AddColour(entry[2], entry[1], entry[0], counts[index]);
  }
  ReduceTree();
}

void AddRun(uint32_t pixel, int64_t weight) {
  AddColour(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel), weight);
}

// Runs of equal pixels are added with one descent each; a run goes on from
// the end of one row to the start of the next.
void ScanPixels(const PictureBuffer& picture, const DrawnRectangle& drawn) {
  const ScanArea area = AreaToScan(picture, drawn, 4);
  bool haveRun = false;
  uint32_t runPixel = 0;
  int64_t runWeight = 0;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = picture.Rows[y] + 4 * area.Left;
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += 4) {
      uint32_t value;
      std::memcpy(&value, pixel, sizeof value);
      value &= kRgbMask;
      if (haveRun && value == runPixel) {
        ++runWeight;
        continue;
      }
      if (haveRun) AddRun(runPixel, runWeight);
      haveRun = true;
      runPixel = value;
      runWeight = 1;
    }
    ReduceTree();
    ProgressUpdate(static_cast<uint32_t>(y), picture.RowCount);
  }
  if (haveRun) {
    AddRun(runPixel, runWeight);
    ReduceTree();
  }
}

}  // namespace

void ScanPicture(const ComposedFrame& frame) {
  BeginStatusLine();
  StatusWrite(" Scanning, ");
  ProgressStart();
  if (frame.ColourMapped)
    ScanIndices(frame.Picture, frame.Drawn);
  else
    ScanPixels(frame.Picture, frame.Drawn);
  if (RefinedPaletteWanted) AddFrameToHistogram(frame);
  HalveHeavyLeaves();
  ProgressDone();
}

bool FrameIsScanned(uint32_t frameIndex, uint16_t scanStep) {
  return scanStep == 0 || frameIndex % scanStep == 0;
}

void CreatePalette(const ComposedFrameSource& composeFrame) {
  const uint32_t startTime = ClockMs();
  OpenStatusLine("Creating palette...");
  SetColourLimit(JobSettings.MaxColors);  // the limit while colours are gathered
  const uint32_t frameCount = JobSettings.OutputFrameCount;
  for (uint32_t index = 0; index < frameCount; ++index) {
    if (!FrameIsScanned(index, JobSettings.ScanStep)) continue;
    LabelOutputFrame(index, frameCount);
    const ComposedFrame frame = composeFrame(index);
    ScanPicture(frame);
    FreePicture(frame.Picture);
    PollEscape();
  }
  CloseStatusLine("Created palette,", startTime);
}
