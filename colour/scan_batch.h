// The colours of a row as the scan groups them before they go into the tree.
#pragma once

#include <cstdint>
#include <vector>

// The colours of a row, grouped by the top six bits of each component, so
// each group takes one walk (AddColourGroup). The group of key k is
// Groups[SlotOfKey[k] - 1]; 0 marks a key without a group, and the slots are
// cleared once the groups are added, so the table is all 0 between batches.
// Part of the run's ColourRun: made on first use and kept for every scan.
inline constexpr uint32_t kPixelsPerBatch = 4096;  // longer rows go in pieces

struct ScanBatch {
  struct Group {
    uint32_t Key;
    uint32_t Pixel;   // one of its colours, as a pixel word
    uint32_t Weight;  // at most kPixelsPerBatch, so the sums fit in 32 bits
    uint32_t SumRed;
    uint32_t SumGreen;
    uint32_t SumBlue;
  };
  std::vector<uint16_t> SlotOfKey;  // one per 6/6/6-bit key (kMappingTableSize)
  std::vector<Group> Groups;        // kPixelsPerBatch
  uint32_t GroupCount = 0;
};

// A frame's pixels grouped as the scan adds them, row by row. Grouping needs
// no tree, so the thread that composes the frames can group one while the
// run's thread adds the frame before to the tree.
struct ScanGroup {
  uint32_t Pixel;   // one of its colours, as a pixel word
  uint32_t Weight;  // at most kPixelsPerBatch
  uint32_t SumRed;
  uint32_t SumGreen;
  uint32_t SumBlue;
};

struct GroupedRow {
  uint32_t GroupEnd = 0;    // its groups end here; they start where the row before's end
  uint32_t LastPixel = 0;   // the row's own last run, which stays open
  uint32_t LastWeight = 0;
  bool Drawn = false;       // the drawn rectangle reaches into the row
  bool LastRunIsWholeRow = false;
};

struct GroupedFrame {
  int32_t Top = 0;           // picture row of Rows[0]
  uint32_t PictureRows = 0;  // for the progress figures
  std::vector<GroupedRow> Rows;
  std::vector<ScanGroup> Groups;
};
