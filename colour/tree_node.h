// The nodes of the colour tree and the walk from the root to a leaf, shared
// by the tree's own code, the node pool, LookupIndex and the mapping table.
#pragma once

#include <array>
#include <cstdint>

struct TreeNode {
  // Interior: -1 at creation plus the weight of every colour that passed
  // through. Leaf: the total weight of its colours; once the palette is
  // built, the leaf's palette index. 64 bits, so long runs cannot overflow.
  int64_t Count = -1;
  int64_t SumRed = 0;    // leaf: sum of component x weight over its colours
  int64_t SumGreen = 0;
  int64_t SumBlue = 0;
  TreeNode* Children[8] = {};  // interior: one slot per octant
  bool IsLeaf = false;
};

// Depth 0 looks at bit 7 of each component, depth 5 at bit 2.
inline unsigned OctantOf(uint8_t red, uint8_t green, uint8_t blue, unsigned depth) {
  const unsigned mask = 0x80u >> depth;
  return ((red & mask) ? 4u : 0u) | ((green & mask) ? 2u : 0u) | ((blue & mask) ? 1u : 0u);
}

// The octants of a colour at depths 0 to 5, three bits each, depth 0 in the
// top bits: the top six bits of red, green and blue interleaved.
inline constexpr std::array<uint32_t, 256> kSpreadBits = [] {
  std::array<uint32_t, 256> spread{};
  for (uint32_t value = 0; value < 256; ++value)
    for (uint32_t bit = 2; bit < 8; ++bit)
      if (value & (1u << bit)) spread[value] |= 1u << (3 * (bit - 2));
  return spread;
}();
inline uint32_t OctantPath(uint8_t red, uint8_t green, uint8_t blue) {
  return kSpreadBits[red] << 2 | kSpreadBits[green] << 1 | kSpreadBits[blue];
}
// The octant at depth 0; shifting the path up by three bits moves a level down.
inline unsigned FirstOctant(uint32_t path) { return (path >> 15) & 7u; }

// The palette index of a colour in the completed tree from `root`: every
// slot on the way is filled, so the walk ends at a leaf. An empty tree gives 0.
inline uint8_t WalkToIndex(const TreeNode* root, uint8_t red, uint8_t green, uint8_t blue) {
  const TreeNode* node = root;
  unsigned depth = 0;
  while (node != nullptr && !node->IsLeaf) node = node->Children[OctantOf(red, green, blue, depth++)];
  return node == nullptr ? 0 : static_cast<uint8_t>(node->Count);
}
