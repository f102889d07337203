// The palette index of every colour of the completed colour tree, by table.
// Leaves sit no deeper than six levels, so a walk from the root reads only
// the top six bits of each component: one entry per 6/6/6-bit key gives
// exactly the walk's answer for all 2^24 colours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

inline constexpr uint32_t kMappingKeyBits = 6;  // per component
inline constexpr uint32_t kMappingTableSize = 1u << (3 * kMappingKeyBits);

using MappingTable = std::array<uint8_t, kMappingTableSize>;

// Red, green and blue, top six bits each, red highest.
inline uint32_t MappingKey(uint8_t red, uint8_t green, uint8_t blue) {
  return (uint32_t{red} >> 2) << 12 | (uint32_t{green} >> 2) << 6 | uint32_t{blue} >> 2;
}

// The same key from a 4-byte pixel read as a little-endian word: blue in
// bits 0-7, green 8-15, red 16-23; the alpha byte is ignored.
inline uint32_t MappingKeyOfPixel(uint32_t pixel) {
  return (pixel >> 6 & 0x3F000u) | (pixel >> 4 & 0xFC0u) | (pixel >> 2 & 0x3Fu);
}

// The table of one colour tree; part of its ColourTreeRecord.
struct MappingTableRecord {
  std::unique_ptr<MappingTable> Table;  // 256 KB: made on first use, kept for the run
  bool IsCurrent = false;               // false once the tree changed
};

struct ColourTreeRecord;  // colour_tree.h

// The table of the tree as it is now, filled on first use after the tree
// changed. The reference stays valid until the tree changes again.
const MappingTable& CurrentMappingTable(ColourTreeRecord& tree);
// Marks the table stale; everything that changes the tree calls it.
inline void ForgetMappingTable(MappingTableRecord& mapping) { mapping.IsCurrent = false; }
