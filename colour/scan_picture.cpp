// Adding the colours of composed frames to the colour tree.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "colour/colour_run.h"
#include "colour/colour_tree.h"
#include "colour/mapping_table.h"
#include "colour/scan_batch.h"
#include "colour/tree_node.h"
#include "core/console_messages.h"
#include "core/frame_source.h"
#include "core/job_settings.h"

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

void ScanIndices(ColourTreeRecord& tree, const PictureBuffer& picture, const DrawnRectangle& drawn,
                 const InputColours& colours) {
  const ScanArea area = AreaToScan(picture, drawn, 1);
  std::array<uint32_t, 256> counts{};
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* row = picture.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x) ++counts[row[x]];
  }
  for (int index = 0; index < 256; ++index) {
    if (counts[index] == 0) continue;
    const std::array<uint8_t, 4>& entry = colours[index];  // blue, green, red, alpha
    AddColour(tree, entry[2], entry[1], entry[0], counts[index]);
  }
  ReduceTree(tree);
}

uint8_t RedOf(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 16); }
uint8_t GreenOf(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); }
uint8_t BlueOf(uint32_t pixel) { return static_cast<uint8_t>(pixel); }

void AddRun(ColourTreeRecord& tree, uint32_t pixel, int64_t weight) {
  AddColour(tree, RedOf(pixel), GreenOf(pixel), BlueOf(pixel), weight);
}

// At most kPixelsPerBatch pixels from `first` into groups; the batch's
// tables are held in locals for the loop.
void GatherPixels(ScanBatch& batch, const uint8_t* first, uint32_t count) {
  uint16_t* const slotOfKey = batch.SlotOfKey.data();
  ScanBatch::Group* const groups = batch.Groups.data();
  uint32_t groupCount = batch.GroupCount;
  uint32_t lastKey = kMappingTableSize;  // no key: the first pixel looks its group up
  ScanBatch::Group* group = nullptr;
  for (const uint8_t* pixel = first; pixel != first + 4 * count; pixel += 4) {
    uint32_t value;
    std::memcpy(&value, pixel, sizeof value);
    value &= kRgbMask;
    const uint32_t key = MappingKeyOfPixel(value);
    if (key != lastKey) {
      lastKey = key;
      uint16_t& slot = slotOfKey[key];
      if (slot == 0) {
        groups[groupCount++] = {key, value, 0, 0, 0, 0};
        slot = static_cast<uint16_t>(groupCount);
      }
      group = &groups[slot - 1];
    }
    ++group->Weight;
    group->SumRed += RedOf(value);
    group->SumGreen += GreenOf(value);
    group->SumBlue += BlueOf(value);
  }
  batch.GroupCount = groupCount;
}

// Everything gathered goes after the groups of `grouped`; the batch is
// empty afterwards.
void TakeBatch(ScanBatch& batch, std::vector<ScanGroup>& groups) {
  uint16_t* const slotOfKey = batch.SlotOfKey.data();
  const ScanBatch::Group* const gathered = batch.Groups.data();
  const uint32_t groupCount = batch.GroupCount;
  for (uint32_t slot = 0; slot < groupCount; ++slot) {
    const ScanBatch::Group& group = gathered[slot];
    groups.push_back({group.Pixel, group.Weight, group.SumRed, group.SumGreen, group.SumBlue});
    slotOfKey[group.Key] = 0;
  }
  batch.GroupCount = 0;
}

// Groups pixels [first, end) of a row, a batch at a time.
void GroupPixels(ScanBatch& batch, const uint8_t* first, const uint8_t* end, std::vector<ScanGroup>& groups) {
  if (batch.SlotOfKey.empty()) batch.SlotOfKey.assign(kMappingTableSize, 0);
  if (batch.Groups.empty()) batch.Groups.resize(kPixelsPerBatch);
  while (first != end) {
    const auto count = static_cast<uint32_t>(std::min<ptrdiff_t>((end - first) / 4, kPixelsPerBatch));
    GatherPixels(batch, first, count);
    TakeBatch(batch, groups);
    first += 4 * count;
  }
}

uint32_t PixelWord(const uint8_t* pixel) {
  uint32_t value;
  std::memcpy(&value, pixel, sizeof value);
  return value & kRgbMask;
}

// A run of equal pixels is added once it ends, and it goes on from the end
// of one row to the start of the next: the run still open at the end of a
// row waits, and everything before it is added before the row's reduction.
// Colours added between two reductions may be added in any order and
// grouped, which gives the same tree.
void AddGroupedRows(ColourTreeRecord& tree, const GroupedFrame& grouped) {
  bool haveRun = false;
  uint32_t runPixel = 0;
  int64_t runWeight = 0;
  uint32_t groupStart = 0;
  for (size_t r = 0; r < grouped.Rows.size(); ++r) {
    const GroupedRow& row = grouped.Rows[r];
    if (row.Drawn) {
      if (row.LastRunIsWholeRow && haveRun && runPixel == row.LastPixel) {
        runWeight += row.LastWeight;  // the whole row goes on with the open run
      } else {
        if (haveRun) AddRun(tree, runPixel, runWeight);
        for (uint32_t k = groupStart; k < row.GroupEnd; ++k) {
          const ScanGroup& group = grouped.Groups[k];
          AddColourGroup(tree, {RedOf(group.Pixel), GreenOf(group.Pixel), BlueOf(group.Pixel), group.Weight,
                                group.SumRed, group.SumGreen, group.SumBlue});
        }
        haveRun = true;
        runPixel = row.LastPixel;
        runWeight = row.LastWeight;
      }
    }
    groupStart = row.GroupEnd;
    ReduceTree(tree);
    ProgressUpdate(static_cast<uint32_t>(grouped.Top + static_cast<int32_t>(r)), grouped.PictureRows);
  }
  if (haveRun) {
    AddRun(tree, runPixel, runWeight);
    ReduceTree(tree);
  }
}

}  // namespace

void GroupFrameRows(ScanBatch& batch, const PictureBuffer& picture, const DrawnRectangle& drawn,
                    GroupedFrame& grouped) {
  const ScanArea area = AreaToScan(picture, drawn, 4);
  grouped.Top = area.Top;
  grouped.PictureRows = picture.RowCount;
  grouped.Rows.clear();
  grouped.Groups.clear();
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    GroupedRow row;
    if (area.Left <= area.Right) {
      const uint8_t* first = picture.Rows[y] + 4 * area.Left;
      const uint8_t* end = picture.Rows[y] + 4 * (area.Right + 1);
      const uint32_t lastPixel = PixelWord(end - 4);
      const uint8_t* lastRun = end - 4;
      while (lastRun != first && PixelWord(lastRun - 4) == lastPixel) lastRun -= 4;
      row.Drawn = true;
      row.LastPixel = lastPixel;
      row.LastWeight = static_cast<uint32_t>((end - lastRun) / 4);
      row.LastRunIsWholeRow = lastRun == first;
      GroupPixels(batch, first, lastRun, grouped.Groups);
    }
    row.GroupEnd = static_cast<uint32_t>(grouped.Groups.size());
    grouped.Rows.push_back(row);
  }
}

void ScanPicture(ColourRun& colour, const ComposedFrame& frame, const GroupedFrame* grouped) {
  BeginStatusLine();
  StatusWrite(" Scanning, ");
  ProgressStart();
  if (frame.ColourMapped) {
    ScanIndices(colour.Tree, frame.Picture, frame.Drawn, *frame.Colours);
  } else if (grouped != nullptr) {
    AddGroupedRows(colour.Tree, *grouped);
  } else {
    GroupFrameRows(colour.Scan, frame.Picture, frame.Drawn, colour.Grouped);
    AddGroupedRows(colour.Tree, colour.Grouped);
  }
  if (JobSettings.RefinedPalette) AddFrameToHistogram(colour.Histogram, frame);
  HalveHeavyLeaves(colour.Tree);
  ProgressDone();
}

bool FrameIsScanned(uint32_t frameIndex, uint16_t scanStep) {
  return scanStep == 0 || frameIndex % scanStep == 0;
}

std::vector<uint32_t> ScannedFrames() {
  std::vector<uint32_t> frames;
  for (uint32_t index = 0; index < JobSettings.OutputFrameCount; ++index)
    if (FrameIsScanned(index, JobSettings.ScanStep)) frames.push_back(index);
  return frames;
}

void CreatePalette(ColourRun& colour, const ComposedFrameSource& composeFrame, const GroupedFrameSource& groupedFrame) {
  const uint32_t startTime = ClockMs();
  OpenStatusLine("Creating palette...");
  SetColourLimit(colour.Tree, JobSettings.MaxColors);  // the limit while colours are gathered
  const uint32_t frameCount = JobSettings.OutputFrameCount;
  for (const uint32_t index : ScannedFrames()) {
    LabelOutputFrame(index, frameCount);
    const ComposedFrame frame = composeFrame(index);
    ScanPicture(colour, frame, groupedFrame ? groupedFrame() : nullptr);
    FreePicture(frame.Picture);
    PollEscape();
  }
  CloseStatusLine("Created palette,", startTime);
}
