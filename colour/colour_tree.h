// The octree of colours from which palettes are made: colours are added with
// weights, the least used branches are folded while the tree holds more
// leaves than its colour limit, and the surviving leaves become the palette.
// Once the palette is built the tree is completed, so every colour finds its
// palette index by a walk from the root.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/frame_source.h"
#include "core/picture_buffer.h"

// Depth at which new nodes are created as leaves: 6 at program start, lowered
// when folding runs out of branches, and never raised again in a process.
extern uint8_t LeafLevel;

inline constexpr int32_t kPaletteColourLimit = 256;

// Empties the tree (LeafLevel stays) and sets its colour limit.
void ResetColourTree(int32_t colourLimit);
void SetColourLimit(int32_t colourLimit);
bool ColourTreeIsEmpty();
int32_t ColourTreeLeafCount();

void AddColour(uint8_t red, uint8_t green, uint8_t blue, int64_t weight);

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
void AddColourGroup(const ColourGroup& group);
// Folds branches until the tree holds at most its limit of leaves (and at
// least one colour is always kept, whatever the limit).
void ReduceTree();

// Adds the colours inside the drawn rectangle of a composed frame:
// indices into its Colours when it is colour-mapped, else 4-byte pixels.
void ScanPicture(const ComposedFrame& frame);
// The scanning pass of a run-wide palette: composes and scans every
// ScanStep-th output frame.
void CreatePalette(const ComposedFrameSource& composeFrame);
// True for the frames the scanning pass composes (a step of 0 scans all).
bool FrameIsScanned(uint32_t frameIndex, uint16_t scanStep);

// Makes Palette (colour/palette.h) from the tree, adds the standard colours
// while there is room, and completes the tree. An empty tree leaves Palette
// as it was. At most `entryLimit` entries are made (see PaletteEntryLimit).
void BuildPalette(int32_t entryLimit = kPaletteColourLimit);
// The entries a palette of this run may hold: 256, but 255 for an animated
// GIF, which keeps one index free to be transparent.
int32_t PaletteEntryLimit();
// After BuildPalette: every colour that found entry i finds newIndex[i].
void RenumberPaletteEntries(const std::array<uint8_t, kPaletteColourLimit>& newIndex);
// The palette index of a colour, after BuildPalette.
uint8_t LookupIndex(uint8_t red, uint8_t green, uint8_t blue);
// Gives back every node; the tree is empty afterwards.
void ReleaseTree();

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
std::vector<ColourLeaf> ColourTreeLeaves();
