// The octree of colours from which palettes are made: colours are added with
// weights, the least used branches are folded while the tree holds more
// leaves than its colour limit, and the surviving leaves become the palette.
// Once the palette is built the tree is completed, so every colour finds its
// palette index by a walk from the root.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "colour/mapping_table.h"
#include "colour/node_pool.h"
#include "colour/scan_batch.h"
#include "colour/tree_node.h"
#include "core/frame_source.h"
#include "core/picture_buffer.h"

inline constexpr int32_t kPaletteColourLimit = 256;

// One colour tree with everything it keeps for reuse; part of the run's
// ColourRun (colour_run.h).
struct ColourTreeRecord {
  TreeNode* Root = nullptr;
  int32_t LeafCount = 0;
  uint32_t NodeCount = 0;
  int32_t Limit = kPaletteColourLimit;  // what ReduceTree enforces
  // Depth at which new nodes are created as leaves: 6 at the start of a run,
  // lowered when folding runs out of branches, and never raised again: a
  // tree made again for the next picture keeps it.
  uint8_t LeafLevel = 6;
  NodePool Nodes;
  MappingTableRecord Mapping;        // the completed tree's answers
  std::vector<TreeNode*> Reducible;  // ReduceTree's list, kept so reducing after every row does not allocate
};

struct ColourRun;  // colour_run.h

// Empties the tree (LeafLevel stays) and sets its colour limit.
void ResetColourTree(ColourTreeRecord& tree, int32_t colourLimit);
void SetColourLimit(ColourTreeRecord& tree, int32_t colourLimit);
bool ColourTreeIsEmpty(const ColourTreeRecord& tree);
int32_t ColourTreeLeafCount(const ColourTreeRecord& tree);

void AddColour(ColourTreeRecord& tree, uint8_t red, uint8_t green, uint8_t blue, int64_t weight);

// Colours that agree in the top six bits of each component always reach the
// same leaf (leaves sit no deeper than six levels), so between two
// reductions they can be added as one: their total weight and their sums of
// component x weight, found by the walk of one of them (Red, Green, Blue).
struct ColourGroup {
  uint8_t Red;
  uint8_t Green;
  uint8_t Blue;
  int64_t Weight;
  int64_t SumRed;
  int64_t SumGreen;
  int64_t SumBlue;
};
// The same tree as adding each colour of the group with AddColour.
void AddColourGroup(ColourTreeRecord& tree, const ColourGroup& group);
// Folds branches until the tree holds at most its limit of leaves (and at
// least one colour is always kept, whatever the limit).
void ReduceTree(ColourTreeRecord& tree);
// Halves the count and sums of every leaf while any of them exceeds a
// billion, as the end of each scanned picture does.
void HalveHeavyLeaves(ColourTreeRecord& tree);

// Adds the colours inside the drawn rectangle of a composed frame to the
// run's tree (indices into its Colours when it is colour-mapped, else 4-byte
// pixels) and, with "/HQ", to its histogram. A true-colour frame is grouped
// first (GroupFrameRows), unless `grouped` holds its grouping already.
void ScanPicture(ColourRun& colour, const ComposedFrame& frame, const GroupedFrame* grouped = nullptr);
// Groups the pixels inside the drawn rectangle of a 4-byte picture, row by
// row, as ScanPicture adds them; `batch` is the grouping's working table.
void GroupFrameRows(ScanBatch& batch, const PictureBuffer& picture, const DrawnRectangle& drawn,
                    GroupedFrame& grouped);
// The grouping of the frame composeFrame gave last, or nullptr.
using GroupedFrameSource = std::function<const GroupedFrame*()>;
// The scanning pass of a run-wide palette: composes and scans every
// ScanStep-th output frame.
void CreatePalette(ColourRun& colour, const ComposedFrameSource& composeFrame,
                   const GroupedFrameSource& groupedFrame = {});
// True for the frames the scanning pass composes (a step of 0 scans all).
bool FrameIsScanned(uint32_t frameIndex, uint16_t scanStep);
// The frames the scanning pass takes, in order.
std::vector<uint32_t> ScannedFrames();

// Makes Palette (colour/palette.h) from the tree, adds the standard colours
// while there is room, and completes the tree. An empty tree leaves Palette
// as it was. At most `entryLimit` entries are made (see PaletteEntryLimit).
void BuildPalette(ColourTreeRecord& tree, int32_t entryLimit = kPaletteColourLimit);
// The entries a palette of this run may hold: 256, but 255 for an animated
// GIF, which keeps one index free to be transparent.
int32_t PaletteEntryLimit();
// After BuildPalette: every colour that found entry i finds newIndex[i].
void RenumberPaletteEntries(ColourTreeRecord& tree, const std::array<uint8_t, kPaletteColourLimit>& newIndex);
// The palette index of a colour, after BuildPalette.
uint8_t LookupIndex(const ColourTreeRecord& tree, uint8_t red, uint8_t green, uint8_t blue);
// Gives back every node; the tree is empty afterwards.
void ReleaseTree(ColourTreeRecord& tree);

// A leaf as the tree holds it, for inspection.
struct ColourLeaf {
  uint32_t Depth;
  int64_t Count;
  int64_t SumRed;
  int64_t SumGreen;
  int64_t SumBlue;
};
// Every leaf in tree order (depth first, octants 0 to 7), before BuildPalette
// completes the tree.
std::vector<ColourLeaf> ColourTreeLeaves(const ColourTreeRecord& tree);
