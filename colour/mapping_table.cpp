#include "colour/mapping_table.h"

#include <cstring>

#include "colour/colour_tree.h"
#include "colour/tree_node.h"

namespace {

// Every key inside a cube of the 6/6/6 key space, `edge` keys wide from
// (red0, green0, blue0), gets one index.
void FillCube(MappingTable& table, uint32_t red0, uint32_t green0, uint32_t blue0, uint32_t edge, uint8_t index) {
  for (uint32_t red = red0; red < red0 + edge; ++red)
    for (uint32_t green = green0; green < green0 + edge; ++green)
      std::memset(&table[red << 12 | green << 6 | blue0], index, edge);
}

// A slot at `depth` covers a cube of edge 2^(6 - depth) keys. A leaf gives
// its index to the whole cube; an empty slot gives 0, as the walk does.
void FillFrom(MappingTable& table, const TreeNode* node, uint32_t red0, uint32_t green0, uint32_t blue0, uint32_t depth) {
  const uint32_t edge = 1u << (kMappingKeyBits - depth);
  // Leaves never sit deeper than six levels, so depth 6 is always a leaf or empty.
  if (node == nullptr || node->IsLeaf || depth == kMappingKeyBits) {
    const uint8_t index = node == nullptr ? 0 : static_cast<uint8_t>(node->Count);
    FillCube(table, red0, green0, blue0, edge, index);
    return;
  }
  const uint32_t half = edge >> 1;
  for (unsigned octant = 0; octant < 8; ++octant)
    FillFrom(table, node->Children[octant], red0 + ((octant & 4) ? half : 0), green0 + ((octant & 2) ? half : 0),
             blue0 + ((octant & 1) ? half : 0), depth + 1);
}

}  // namespace

const MappingTable& CurrentMappingTable(ColourTreeRecord& tree) {
  MappingTableRecord& mapping = tree.Mapping;
  if (mapping.Table == nullptr) mapping.Table = std::make_unique<MappingTable>();
  if (!mapping.IsCurrent) {
    FillFrom(*mapping.Table, tree.Root, 0, 0, 0, 0);
    mapping.IsCurrent = true;
  }
  return *mapping.Table;
}

