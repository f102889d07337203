// The octree: adding, folding, scanning frames, building the palette and
// looking colours up in the completed tree.
#include "colour/colour_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "colour/colour_test_support.h"
#include "colour/palette.h"
#include "input/reader_state.h"
#include "platform/console.h"

namespace {

using ColourTreeTest = ColourTest;

std::vector<Rgb> PaletteEntries(const ColourTreeRecord& tree) {
  return std::vector<Rgb>(Palette.begin(), Palette.begin() + ColourTreeLeafCount(tree));
}

// The 20 standard colours in tree order (octant of bit 7, then bit 6, ...),
// where (200, 100, 50) would fall between pure red and (128, 0, 128).
const std::vector<Rgb> kStandardColoursInTreeOrder = {
    {0, 0, 0},       {0, 64, 64},   {64, 0, 64},     {64, 64, 0},   {64, 64, 64},    {0, 0, 255},   {0, 255, 0},
    {0, 128, 128},   {0, 192, 192}, {0, 255, 255},   {255, 0, 0},   {128, 0, 128},   {192, 0, 192}, {255, 0, 255},
    {128, 128, 0},   {192, 192, 0}, {255, 255, 0},   {128, 128, 128}, {192, 192, 192}, {255, 255, 255},
};

TEST_F(ColourTreeTest, OneColourFrameGivesItsColourAndTheStandardColoursInTreeOrder) {
  struct Case {
    const char* Name;
    Rgb Colour;
    std::vector<Rgb> Expected;
    Rgb Entry;  // the entry the colour looks up
  };
  std::vector<Rgb> withOrange = kStandardColoursInTreeOrder;
  withOrange.insert(withOrange.begin() + 11, Rgb{200, 100, 50});
  std::vector<Rgb> nearBlack = kStandardColoursInTreeOrder;
  nearBlack[0] = {2, 2, 2};  // black merges in: (3 x 100000 + 0 x 1) / 100001 truncates to 2
  const Case cases[] = {
      {"a colour of its own", {200, 100, 50}, withOrange, {200, 100, 50}},
      {"black merges into the picture's leaf", {0, 0, 0}, kStandardColoursInTreeOrder, {0, 0, 0}},
      {"a colour sharing black's leaf", {3, 3, 3}, nearBlack, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetColourState(Colour);
    SetCurrentFrame(7, 5, [&](uint32_t, uint32_t) { return c.Colour; });
    ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
    ASSERT_EQ(ColourTreeLeafCount(Colour.Tree), 1);
    BuildPalette(Colour.Tree);
    EXPECT_EQ(PaletteEntries(Colour.Tree), c.Expected);
    EXPECT_EQ(Palette[LookupIndex(Colour.Tree, c.Colour[0], c.Colour[1], c.Colour[2])], c.Entry);
  }
}

// 1000 distinct colours over the whole cube, in a 40 x 25 frame.
Rgb ThousandColours(uint32_t x, uint32_t y) {
  const uint32_t i = y * 40 + x;
  return Rgb{static_cast<uint8_t>(i % 10 * 28), static_cast<uint8_t>(i / 10 % 10 * 28),
             static_cast<uint8_t>(i / 100 * 28)};
}

TEST_F(ColourTreeTest, ColourLimitOf16LeavesAtMost16LeavesBeforeTheStandardColours) {
  SetCurrentFrame(40, 25, ThousandColours);
  ResetColourTree(Colour.Tree, 16);
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  EXPECT_GE(ColourTreeLeafCount(Colour.Tree), 1);
  EXPECT_LE(ColourTreeLeafCount(Colour.Tree), 16);
  EXPECT_LT(Colour.Tree.LeafLevel, 6);  // a thousand colours spread this wide need coarser leaves

  SetColourLimit(Colour.Tree, kPaletteColourLimit);
  BuildPalette(Colour.Tree);
  EXPECT_LE(ColourTreeLeafCount(Colour.Tree), 36);
}

// Coarser leaves stay with the run whose tree needed them: its tree made
// again for the next picture keeps them, and another run starts at depth six.
TEST_F(ColourTreeTest, CoarserLeavesStayWithTheirRun) {
  SetCurrentFrame(40, 25, ThousandColours);
  ResetColourTree(Colour.Tree, 16);
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  const uint8_t coarser = Colour.Tree.LeafLevel;
  ASSERT_LT(coarser, 6);

  SetCurrentFrame(4, 1, [](uint32_t x, uint32_t) {
    const auto grey = static_cast<uint8_t>(x);  // 0 to 3: one leaf at any depth
    return Rgb{grey, grey, grey};
  });
  ResetColourTree(Colour.Tree, kPaletteColourLimit);
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  EXPECT_EQ(Colour.Tree.LeafLevel, coarser);
  ASSERT_EQ(ColourTreeLeaves(Colour.Tree).size(), 1u);
  EXPECT_EQ(ColourTreeLeaves(Colour.Tree)[0].Depth, coarser);

  ColourRun other;
  ScanPicture(other, ComposedFrame{Frame, Drawn, false});
  EXPECT_EQ(other.Tree.LeafLevel, 6);
  ASSERT_EQ(ColourTreeLeaves(other.Tree).size(), 1u);
  EXPECT_EQ(ColourTreeLeaves(other.Tree)[0].Depth, 6u);
  EXPECT_EQ(ColourTreeLeaves(other.Tree)[0].Count, 4);
  EXPECT_EQ(ColourTreeLeaves(Colour.Tree)[0].Count, 4);  // the first run's tree is untouched
  ReleaseTree(other.Tree);
}

TEST_F(ColourTreeTest, GreysZeroToThreeShareOneLeafAtDepthSix) {
  const uint8_t greys[] = {0, 1, 2, 3, 3};
  SetCurrentFrame(5, 1, [&](uint32_t x, uint32_t) { return Rgb{greys[x], greys[x], greys[x]}; });
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  const std::vector<ColourLeaf> leaves = ColourTreeLeaves(Colour.Tree);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].Depth, 6u);
  EXPECT_EQ(leaves[0].Count, 5);
  EXPECT_EQ(leaves[0].SumRed, 9);  // the entry will be 9 / 5, truncated to 1
  EXPECT_EQ(leaves[0].SumBlue, 9);
}

// P and Q share one depth-5 branch, R and S another (they differ only in bit 2).
constexpr Rgb kP{96, 96, 96};
constexpr Rgb kQ{100, 96, 96};
constexpr Rgb kR{160, 160, 160};
constexpr Rgb kS{164, 160, 160};

void Add(ColourTreeRecord& tree, const Rgb& colour, int64_t weight) {
  AddColour(tree, colour[0], colour[1], colour[2], weight);
}

TEST_F(ColourTreeTest, SmallestBranchIsFoldedFirstAndTheLaterOneAmongEquals) {
  struct Case {
    const char* Name;
    int64_t WeightR;
    uint32_t FoldedFirstLeaf;  // the leaf that the fold left at depth 5
  };
  const Case cases[] = {
      {"equal counts: the later branch (R, S)", 1, 2},
      {"the earlier branch (P, Q) is smaller", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetColourState(Colour);
    Add(Colour.Tree, kP, 1);
    Add(Colour.Tree, kQ, 1);
    Add(Colour.Tree, kR, c.WeightR);
    Add(Colour.Tree, kS, 1);
    SetColourLimit(Colour.Tree, 3);
    ReduceTree(Colour.Tree);
    const std::vector<ColourLeaf> leaves = ColourTreeLeaves(Colour.Tree);
    ASSERT_EQ(leaves.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(leaves[i].Depth, i == c.FoldedFirstLeaf ? 5u : 6u) << i;
  }
}

TEST_F(ColourTreeTest, RunAcrossARowEndIsAddedOnceWithItsWholeWeight) {
  // Row 0: R R S P Q; row 1: Q Q Q Q Q. Q's run starts at the end of row 0,
  // so after row 0 the tree holds only R, S, P (3 leaves, no folding). At
  // the end Q comes in with weight 6 and the lighter branch (R, S) is
  // folded. Adding Q's first pixel at the row end would have made four
  // leaves after row 0 and folded (P, Q) instead.
  const Rgb rows[2][5] = {{kR, kR, kS, kP, kQ}, {kQ, kQ, kQ, kQ, kQ}};
  SetCurrentFrame(5, 2, [&](uint32_t x, uint32_t y) { return rows[y][x]; });
  ResetColourTree(Colour.Tree, 3);
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  const std::vector<ColourLeaf> leaves = ColourTreeLeaves(Colour.Tree);
  ASSERT_EQ(leaves.size(), 3u);
  EXPECT_EQ(leaves[0].Count, 1);  // P
  EXPECT_EQ(leaves[1].Count, 6);  // Q
  EXPECT_EQ(leaves[2].Depth, 5u);
  EXPECT_EQ(leaves[2].Count, 3);
  EXPECT_EQ(leaves[2].SumRed, 160 + 160 + 164);

  ResetColourState(Colour);
  SetCurrentFrame(4, 3, [](uint32_t, uint32_t) { return Rgb{10, 20, 30}; });
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  ASSERT_EQ(ColourTreeLeaves(Colour.Tree).size(), 1u);
  EXPECT_EQ(ColourTreeLeaves(Colour.Tree)[0].Count, 12);
}

TEST_F(ColourTreeTest, OnlyTheDrawnRectangleIsScanned) {
  SetCurrentFrame(6, 4, [](uint32_t x, uint32_t y) {
    return (x >= 1 && x <= 3 && y >= 2) ? Rgb{200, 0, 0} : Rgb{0, 0, 200};
  });
  SetDrawnRect(1, 2, 3, 3);
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  const std::vector<ColourLeaf> leaves = ColourTreeLeaves(Colour.Tree);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].Count, 6);
  EXPECT_EQ(leaves[0].SumRed, 6 * 200);
}

TEST_F(ColourTreeTest, ColourMappedFrameAddsEachIndexOnceWeightedByItsCount) {
  PictureBuffer frame;
  AllocPicture(frame, 5, 2);
  const uint8_t indices[2][5] = {{5, 5, 9, 5, 7}, {9, 5, 7, 7, 7}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) frame.Rows[y][x] = indices[y][x];
  InputColours colours{};
  colours[5] = {30, 20, 10, 255};  // blue, green, red, alpha
  colours[9] = {0, 0, 200, 255};
  colours[7] = {0, 250, 0, 255};
  SetDrawnRect(0, 0, 3, 1);  // column 4 is not drawn
  ScanPicture(Colour, ComposedFrame{frame, Drawn, true, &colours});
  FreePicture(frame);

  const std::vector<ColourLeaf> leaves = ColourTreeLeaves(Colour.Tree);  // tree order: 5, 7, 9
  ASSERT_EQ(leaves.size(), 3u);
  EXPECT_EQ(leaves[0].Count, 4);
  EXPECT_EQ(leaves[0].SumRed, 40);
  EXPECT_EQ(leaves[0].SumBlue, 120);
  EXPECT_EQ(leaves[1].Count, 2);
  EXPECT_EQ(leaves[1].SumGreen, 500);
  EXPECT_EQ(leaves[2].Count, 2);
  EXPECT_EQ(leaves[2].SumRed, 400);
}

// Six billion pixels' worth of one colour: the averages stay exact.
TEST_F(ColourTreeTest, HeavyLeavesKeepTheirAverage) {
  for (int i = 0; i < 3; ++i) AddColour(Colour.Tree, 200, 100, 50, 2'000'000'000);
  BuildPalette(Colour.Tree);
  EXPECT_EQ(Palette[LookupIndex(Colour.Tree, 200, 100, 50)], (Rgb{200, 100, 50}));

  // The end of a scan halves a leaf until nothing in it exceeds a billion.
  ResetColourState(Colour);
  AddColour(Colour.Tree, 10, 20, 30, 3'000'000'000);
  SetCurrentFrame(1, 1, [](uint32_t, uint32_t) { return Rgb{10, 20, 30}; });
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  const ColourLeaf leaf = ColourTreeLeaves(Colour.Tree).at(0);
  EXPECT_LE(leaf.SumBlue, 1'000'000'000);
  EXPECT_GT(leaf.SumBlue, 500'000'000);
  EXPECT_EQ(leaf.SumRed / leaf.Count, 10);
  EXPECT_EQ(leaf.SumGreen / leaf.Count, 20);
  EXPECT_EQ(leaf.SumBlue / leaf.Count, 30);
}

TEST_F(ColourTreeTest, LimitBelowOneStillKeepsOneColour) {
  for (int32_t limit : {0, -5}) {
    SCOPED_TRACE(limit);
    ResetColourState(Colour);
    for (int corner = 0; corner < 8; ++corner)
      AddColour(Colour.Tree, (corner & 4) ? 255 : 0, (corner & 2) ? 255 : 0, (corner & 1) ? 255 : 0, 1);
    SetColourLimit(Colour.Tree, limit);
    ReduceTree(Colour.Tree);
    EXPECT_EQ(ColourTreeLeafCount(Colour.Tree), 1);
    EXPECT_EQ(Colour.Tree.LeafLevel, 1);
    ASSERT_EQ(ColourTreeLeaves(Colour.Tree).size(), 1u);
    EXPECT_EQ(ColourTreeLeaves(Colour.Tree)[0].SumRed, 4 * 255);
  }
}

// 256 colours with red below 128 fill the palette, so no standard colour is
// added and the root's red-high octants stay empty until completion.
void AddLowRedColours(ColourTreeRecord& tree) {
  for (int red = 0; red < 128; red += 8)
    for (int green = 0; green < 256; green += 32)
      for (int blue : {0, 128}) AddColour(tree, red, green, blue, 1);
}

TEST_F(ColourTreeTest, EmptyOctantAtDepthZeroTakesTheEntryNearestItsCentre) {
  AddLowRedColours(Colour.Tree);
  BuildPalette(Colour.Tree);
  ASSERT_EQ(ColourTreeLeafCount(Colour.Tree), 256);
  struct Case {
    Rgb Colour;
    Rgb Entry;  // nearest to the octant's centre, lowest index on ties
  };
  const Case cases[] = {
      {{255, 0, 0}, {120, 64, 0}},       // centre (192, 64, 64); (120, 64, 128) ties and comes later
      {{130, 10, 250}, {120, 64, 128}},  // centre (192, 64, 192), not the nearest to the colour itself
      {{200, 255, 20}, {120, 192, 0}},   // centre (192, 192, 64)
      {{255, 255, 255}, {120, 192, 128}},
  };
  for (const Case& c : cases) {
    const uint8_t index = LookupIndex(Colour.Tree, c.Colour[0], c.Colour[1], c.Colour[2]);
    EXPECT_EQ(Palette[index], c.Entry) << int(c.Colour[0]) << "," << int(c.Colour[1]) << "," << int(c.Colour[2]);
  }
}

TEST_F(ColourTreeTest, EveryColourLooksUpAnIndexBelowTheLeafCount) {
  uint32_t state = 12345;
  SetCurrentFrame(64, 48, [&](uint32_t x, uint32_t y) {
    state = state * 1103515245u + 12345u;
    return Rgb{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(state >> 24)};
  });
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  BuildPalette(Colour.Tree);
  const int32_t entries = ColourTreeLeafCount(Colour.Tree);
  ASSERT_GT(entries, 0);
  ASSERT_LE(entries, 256);
  for (int32_t index = 0; index < entries; ++index)
    EXPECT_EQ(LookupIndex(Colour.Tree, Palette[index][0], Palette[index][1], Palette[index][2]), index);
  int32_t outside = 0;
  for (int red = 0; red < 256; red += 3)
    for (int green = 0; green < 256; green += 3)
      for (int blue = 0; blue < 256; blue += 3) outside += LookupIndex(Colour.Tree, red, green, blue) >= entries ? 1 : 0;
  EXPECT_EQ(outside, 0);
}

TEST_F(ColourTreeTest, EmptyTreeLeavesThePaletteAlone) {
  Palette[0] = {1, 2, 3};
  BuildPalette(Colour.Tree);
  EXPECT_EQ(Palette[0], (Rgb{1, 2, 3}));
  EXPECT_TRUE(ColourTreeIsEmpty(Colour.Tree));
}

TEST_F(ColourTreeTest, NoMemoryForANodeEndsTheRun) {
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        ReleaseTree(Colour.Tree);
        SetAvailableMemoryForTest(0);
        AddColour(Colour.Tree, 1, 2, 3, 1);
      },
      testing::ExitedWithCode(1),
      testing::Matcher<const std::string&>("\nERROR: Not enough memory to create a new node in the tree.\nAborting.\n"));
}

TEST(ScanStepTest, EveryScanStepThFrameIsScanned) {
  struct Case {
    uint16_t Step;
    std::vector<uint32_t> Scanned;  // of 10 frames
  };
  const Case cases[] = {
      {3, {0, 3, 6, 9}},
      {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // "/C0" would divide by zero
      {20, {0}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> scanned;
    for (uint32_t frame = 0; frame < 10; ++frame)
      if (FrameIsScanned(frame, c.Step)) scanned.push_back(frame);
    EXPECT_EQ(scanned, c.Scanned) << c.Step;
  }
}

}  // namespace
