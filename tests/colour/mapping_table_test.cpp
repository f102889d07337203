// The mapping table against the walk through the completed tree, and the
// grouped scan against adding every run on its own.
#include "colour/mapping_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "colour/colour_test_support.h"
#include "colour/colour_tree.h"
#include "colour/palette_file.h"
#include "support/run_program.h"

namespace {

using MappingTableTest = ColourTest;

// Smooth gradients with grain, flat blocks and rows of one colour (so runs
// cross row ends): many colours, like a photograph with a few flat shapes.
Rgb PhotoLike(uint32_t x, uint32_t y) {
  uint32_t grain = (x * 7919u + y * 104729u) * 2654435761u;
  grain = (grain >> 24) % 9;
  if (y % 7 == 3) return {90, 20, 200};
  if (x > 20 && x < 30) return {static_cast<uint8_t>(200 + y % 3), 180, 30};
  return {static_cast<uint8_t>(x * 3 + grain), static_cast<uint8_t>(y * 5 + grain),
          static_cast<uint8_t>((x + y) * 2 + grain)};
}

// Every 6/6/6 key, each with low bits that vary from key to key, and a few
// colours at both ends of each component.
void ExpectTableMatchesTheWalk(ColourTreeRecord& tree) {
  const MappingTable& table = CurrentMappingTable(tree);
  uint32_t mismatches = 0;
  for (uint32_t key = 0; key < kMappingTableSize; ++key) {
    const uint32_t low = key * 2654435761u >> 26;  // 6 bits, two per component
    const auto red = static_cast<uint8_t>((key >> 12) << 2 | (low >> 4));
    const auto green = static_cast<uint8_t>(((key >> 6) & 63) << 2 | ((low >> 2) & 3));
    const auto blue = static_cast<uint8_t>((key & 63) << 2 | (low & 3));
    ASSERT_EQ(MappingKey(red, green, blue), key);
    if (table[key] != LookupIndex(tree, red, green, blue)) ++mismatches;
  }
  for (int red : {0, 3, 252, 255})
    for (int green : {0, 3, 252, 255})
      for (int blue : {0, 3, 252, 255})
        if (table[MappingKey(red, green, blue)] != LookupIndex(tree, red, green, blue)) ++mismatches;
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(MappingTableTest, TableGivesTheWalksIndexForEveryKey) {
  TempDir directory;
  std::string map;
  for (int entry = 0; entry < 256; ++entry)
    map += std::to_string(entry * 37 % 256) + " " + std::to_string(entry) + " " + std::to_string(255 - entry / 2) + "\n";
  WriteFileBytes(directory / "spread.map", map);

  struct Case {
    const char* Name;
    int32_t MaxColours;    // while scanning
    bool FromFile;         // the palette of spread.map instead of a frame
    uint8_t LeafLevelAfter;  // 0: not checked
  };
  const Case cases[] = {
      {"a photo-like frame", 256, false, 0},
      {"a palette file", 256, true, 0},
      {"a few colours, coarse leaves", 4, false, 0},
      {"one colour, the root a leaf", 1, false, 1},
  };
  // One after another without a reset in between: a table kept from the
  // previous palette would show.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReleaseTree(Colour.Tree);
    SetColourLimit(Colour.Tree, c.MaxColours);
    if (c.FromFile) {
      ReadPaletteFile(Colour.Tree, (directory / "spread.map").string());
    } else {
      SetCurrentFrame(64, 40, PhotoLike);
      ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
    }
    SetColourLimit(Colour.Tree, kPaletteColourLimit);
    BuildPalette(Colour.Tree);
    if (c.LeafLevelAfter != 0) {
      EXPECT_EQ(Colour.Tree.LeafLevel, c.LeafLevelAfter);
    }
    ExpectTableMatchesTheWalk(Colour.Tree);
  }
}

// The plain definition: each run of equal pixels added on its own when it
// ends, runs going on over row ends, the tree reduced after every row.
void ScanRunByRun(ColourTreeRecord& tree, const PictureBuffer& picture, const DrawnRectangle& area) {
  bool haveRun = false;
  Rgb run{};
  int64_t weight = 0;
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    for (int32_t x = area.Left; x <= area.Right; ++x) {
      const Rgb colour = PixelAt(picture, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      if (haveRun && colour == run) {
        ++weight;
        continue;
      }
      if (haveRun) AddColour(tree, run[0], run[1], run[2], weight);
      haveRun = true;
      run = colour;
      weight = 1;
    }
    ReduceTree(tree);
  }
  if (haveRun) {
    AddColour(tree, run[0], run[1], run[2], weight);
    ReduceTree(tree);
  }
}

// Depth, count and sums of every leaf, in tree order.
std::vector<std::array<int64_t, 5>> LeafFigures(const ColourTreeRecord& tree) {
  std::vector<std::array<int64_t, 5>> figures;
  for (const ColourLeaf& leaf : ColourTreeLeaves(tree))
    figures.push_back({leaf.Depth, leaf.Count, leaf.SumRed, leaf.SumGreen, leaf.SumBlue});
  return figures;
}

TEST_F(MappingTableTest, ScanningGivesTheTreeOfAddingEveryRunOnItsOwn) {
  struct Case {
    const char* Name;
    int32_t MaxColours;
    DrawnRectangle Area;
    Rgb (*Colour)(uint32_t, uint32_t);
  };
  const Case cases[] = {
      {"photo-like, 256 colours", 256, {0, 0, 63, 39}, PhotoLike},
      {"photo-like, 12 colours: folds in every row", 12, {0, 0, 63, 39}, PhotoLike},
      {"a rectangle inside the frame", 40, {5, 2, 50, 30}, PhotoLike},
      {"runs over whole rows", 3,
       {0, 0, 63, 39},
       [](uint32_t x, uint32_t y) { return y % 4 == 0 ? Rgb{10, 10, 10} : (x < 60 ? Rgb{200, 0, 0} : Rgb{10, 10, 10}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetCurrentFrame(64, 40, c.Colour);
    SetDrawnRect(c.Area.Left, c.Area.Top, c.Area.Right, c.Area.Bottom);

    Colour.Tree.LeafLevel = 6;
    ResetColourTree(Colour.Tree, c.MaxColours);
    ScanRunByRun(Colour.Tree, Frame, c.Area);
    const std::vector<std::array<int64_t, 5>> expected = LeafFigures(Colour.Tree);
    const uint8_t expectedLeafLevel = Colour.Tree.LeafLevel;

    Colour.Tree.LeafLevel = 6;
    ResetColourTree(Colour.Tree, c.MaxColours);
    ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
    EXPECT_EQ(LeafFigures(Colour.Tree), expected);
    EXPECT_EQ(Colour.Tree.LeafLevel, expectedLeafLevel);
  }
}

}  // namespace
