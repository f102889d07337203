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
