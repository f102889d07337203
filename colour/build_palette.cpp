// Making the palette from the colour tree and completing the tree for lookup.
#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/colour_tree.h"
#include "colour/mapping_table.h"
#include "colour/node_pool.h"
#include "colour/palette.h"
#include "colour/tree_node.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

namespace {

// Added in this order while the palette has room (red, green, blue).
constexpr std::array<std::array<uint8_t, 3>, 20> kStandardColours = {{
    {0, 0, 0},       {255, 255, 255}, {64, 64, 64},  {128, 128, 128}, {192, 192, 192},
    {0, 0, 255},     {0, 255, 0},     {255, 0, 0},   {0, 255, 255},   {255, 0, 255},
    {255, 255, 0},   {0, 64, 64},     {64, 0, 64},   {64, 64, 0},     {0, 128, 128},
    {128, 0, 128},   {128, 128, 0},   {0, 192, 192}, {192, 0, 192},   {192, 192, 0},
}};

// The extracted entries outweigh a standard colour that falls into one of
// their leaves, so the entry barely moves.
constexpr int64_t kEntryWeight = 100'000;
constexpr int64_t kStandardColourWeight = 1;

using IndexTable = std::array<TreeNode*, kPaletteColourLimit>;

// The k-th leaf in tree order becomes palette entry k: the average of its
// colours, truncated. Its count becomes k.
void Extract(TreeNode* node, IndexTable& leaves, int32_t& entries) {
  if (node == nullptr) return;
  if (!node->IsLeaf) {
    for (TreeNode* child : node->Children) Extract(child, leaves, entries);
    return;
  }
  if (entries >= kPaletteColourLimit) return;  // the tree was reduced to 256 leaves first
  const int32_t index = entries++;
  std::array<uint8_t, 3>& entry = Palette[index];
  if (node->Count > 0) {
    entry[0] = static_cast<uint8_t>(node->SumRed / node->Count);
    entry[1] = static_cast<uint8_t>(node->SumGreen / node->Count);
    entry[2] = static_cast<uint8_t>(node->SumBlue / node->Count);
  } else {
    entry = {0, 0, 0};
  }
  node->Count = index;
  leaves[index] = node;
}

int32_t ExtractAll(const ColourTreeRecord& tree, IndexTable& leaves) {
  int32_t entries = 0;
  Extract(tree.Root, leaves, entries);
  return entries;
}

// The palette entries as 16-bit numbers, red beside green and blue beside
// a 0, so one multiply-add squares and sums a pair: four distances at a time.
struct EntryComponents {
  alignas(16) std::array<int16_t, 2 * kPaletteColourLimit> RedGreen;
  alignas(16) std::array<int16_t, 2 * kPaletteColourLimit> BlueZero;
  int32_t Count;
};

EntryComponents ComponentsOfEntries(int32_t entries) {
  EntryComponents components{};
  for (int32_t index = 0; index < entries; ++index) {
    components.RedGreen[2 * index] = Palette[index][0];
    components.RedGreen[2 * index + 1] = Palette[index][1];
    components.BlueZero[2 * index] = Palette[index][2];
  }
  components.Count = entries;
  return components;
}

// The lowest index wins among entries at the same distance.
int32_t NearestEntry(int red, int green, int blue, const EntryComponents& entries) {
  if (entries.Count == 0) return 0;
  alignas(16) std::array<int32_t, kPaletteColourLimit> distances;
#if defined(__SSE2__)
  const __m128i redGreen = _mm_set1_epi32(green << 16 | red);
  const __m128i blueZero = _mm_set1_epi32(blue);
  for (int32_t index = 0; index < entries.Count; index += 4) {
    const __m128i dRedGreen = _mm_sub_epi16(
        redGreen, _mm_load_si128(reinterpret_cast<const __m128i*>(&entries.RedGreen[2 * index])));
    const __m128i dBlue = _mm_sub_epi16(
        blueZero, _mm_load_si128(reinterpret_cast<const __m128i*>(&entries.BlueZero[2 * index])));
    _mm_store_si128(reinterpret_cast<__m128i*>(&distances[index]),
                    _mm_add_epi32(_mm_madd_epi16(dRedGreen, dRedGreen), _mm_madd_epi16(dBlue, dBlue)));
  }
#else
  for (int32_t index = 0; index < entries.Count; ++index) {
    const int32_t dr = red - entries.RedGreen[2 * index];
    const int32_t dg = green - entries.RedGreen[2 * index + 1];
    const int32_t db = blue - entries.BlueZero[2 * index];
    distances[index] = dr * dr + dg * dg + db * db;
  }
#endif
  // min_element gives the first of equal smallest distances.
  return static_cast<int32_t>(std::min_element(distances.begin(), distances.begin() + entries.Count) -
                              distances.begin());
}

// Every empty slot gets the leaf of the entry nearest to the centre of the
// slot's cube, so a lookup never meets an empty slot.
void Complete(TreeNode* node, int red0, int green0, int blue0, unsigned depth, const IndexTable& leaves,
              const EntryComponents& entries) {
  const int size = 0x80 >> depth;  // edge of a child's cube
  const int half = size >> 1;
  for (unsigned octant = 0; octant < 8; ++octant) {
    const int red = red0 + ((octant & 4) ? size : 0);
    const int green = green0 + ((octant & 2) ? size : 0);
    const int blue = blue0 + ((octant & 1) ? size : 0);
    TreeNode*& slot = node->Children[octant];
    if (slot == nullptr)
      slot = leaves[NearestEntry(red | half, green | half, blue | half, entries)];
    else if (!slot->IsLeaf)
      Complete(slot, red, green, blue, depth + 1, leaves, entries);
  }
}

// Leaves of a completed tree are shared by the slots completion filled, so
// each leaf is renumbered once: a renumbered leaf holds its new index plus
// 256 until the second walk takes the mark off.
constexpr int64_t kRenumberedMark = 256;

void MarkNewIndices(TreeNode* node, const std::array<uint8_t, kPaletteColourLimit>& newIndex) {
  if (node == nullptr) return;
  if (node->IsLeaf) {
    if (node->Count < kRenumberedMark) node->Count = kRenumberedMark + newIndex[static_cast<size_t>(node->Count)];
    return;
  }
  for (TreeNode* child : node->Children) MarkNewIndices(child, newIndex);
}

void ClearMarks(TreeNode* node) {
  if (node == nullptr) return;
  if (node->IsLeaf) {
    if (node->Count >= kRenumberedMark) node->Count -= kRenumberedMark;
    return;
  }
  for (TreeNode* child : node->Children) ClearMarks(child);
}

}  // namespace

void RenumberPaletteEntries(ColourTreeRecord& tree, const std::array<uint8_t, kPaletteColourLimit>& newIndex) {
  MarkNewIndices(tree.Root, newIndex);
  ClearMarks(tree.Root);
  ForgetMappingTable(tree.Mapping);
}

void BuildPalette(ColourTreeRecord& tree, int32_t entryLimit) {
  if (tree.LeafCount <= 0) return;
  entryLimit = std::clamp(entryLimit, 1, kPaletteColourLimit);
  tree.Limit = entryLimit;
  ReduceTree(tree);

  IndexTable leaves{};
  const int32_t extracted = ExtractAll(tree, leaves);

  // The tree is built again from the entries alone, so each entry owns one
  // leaf and the standard colours find their place among them.
  ResetColourTree(tree, kPaletteColourLimit);
  for (int32_t index = 0; index < extracted; ++index) {
    const std::array<uint8_t, 3>& entry = Palette[index];
    AddColour(tree, entry[0], entry[1], entry[2], kEntryWeight);
  }
  for (const std::array<uint8_t, 3>& colour : kStandardColours) {
    if (tree.LeafCount >= entryLimit) break;
    AddColour(tree, colour[0], colour[1], colour[2], kStandardColourWeight);
  }

  leaves.fill(nullptr);
  const int32_t entries = ExtractAll(tree, leaves);
  if (tree.Root != nullptr && !tree.Root->IsLeaf)
    Complete(tree.Root, 0, 0, 0, 0, leaves, ComponentsOfEntries(entries));
  ForgetMappingTable(tree.Mapping);  // the leaves' counts became indices
  PollEscape();
}

int32_t PaletteEntryLimit() {
  return JobSettings.OutputFormat == OutputFormatCode::AnimatedGif ? kPaletteColourLimit - 1 : kPaletteColourLimit;
}
