// The refined palette: the colour histogram, the exact nearest-entry table,
// the fitting of the palette to the histogram, and mapping through it.
#include "colour/refine_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "colour/colour_test_support.h"
#include "colour/colour_tree.h"
#include "colour/map_frame.h"
#include "colour/palette.h"
#include "core/job_settings.h"
#include "input/reader_state.h"

namespace {

class RefinedPaletteTest : public ColourTest {
 protected:
  // Scans a smooth 60 x 48 frame and builds the palette, refined or not.
  void ScanAndBuild(bool refine);
};
using Entries = std::vector<Rgb>;

int32_t Distance(const Rgb& a, const Rgb& b) {
  int32_t sum = 0;
  // The uint8_t components are promoted to int before the subtraction, so negative differences are
  // fine. The largest sum is 3 * 255 * 255 = 195075. No root is taken, as the order of distances
  // is the same without it.
  for (int axis = 0; axis < 3; ++axis) sum += (a[axis] - b[axis]) * (a[axis] - b[axis]);
  return sum;
}

// The nearest entry by trying them all; the lowest index among equals.
uint8_t NearestByTrial(const Entries& entries, const Rgb& colour) {
  size_t best = 0;
  // The strict comparison keeps the first of several equally near entries. NearestEntry is held to
  // the same rule, so "<=" here would fail on ties and repeated colours.
  for (size_t index = 1; index < entries.size(); ++index)
    if (Distance(entries[index], colour) < Distance(entries[best], colour)) best = index;
  // The index fits as long as there are no more than 256 entries.
  return static_cast<uint8_t>(best);
}

Rgb RandomColour(std::mt19937& random) {
  // Braces evaluate their elements from left to right, so a seed gives the same colours in every
  // run. The casts keep the low 8 bits.
  return {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
}

Entries RandomEntries(uint32_t seed, size_t count, int spread) {
  // The spread sets how crowded the entries are. With 156, red runs from 100 to 255. With 6, there
  // are 6 reds, 6 greens and 3 blues, 108 colours at most, so 256 entries must contain repeats.
  std::mt19937 random(seed);
  Entries entries;
  for (size_t i = 0; i < count; ++i)
    entries.push_back({static_cast<uint8_t>(100 + random() % spread), static_cast<uint8_t>(random() % spread),
                       static_cast<uint8_t>(200 + random() % spread / 2)});
  return entries;
}

// Colours that test the bounds: one in every bin (so many bins that their
// answers cannot all be kept), random ones, the entries themselves, the
// points halfway between entries (ties), and the corners of cells and bins.
std::vector<Rgb> TrialColours(const Entries& entries) {
  std::mt19937 random(99);
  std::vector<Rgb> colours;
  for (uint32_t bin = 0; bin < kHistogramBinCount; ++bin) {
    const uint32_t low = bin * 7 % 4;
    colours.push_back({static_cast<uint8_t>((bin >> 12) * 4 + low), static_cast<uint8_t>((bin >> 6 & 63) * 4 + (3 - low)),
                       static_cast<uint8_t>((bin & 63) * 4 + low / 2)});
  }
  for (int i = 0; i < 20000; ++i) colours.push_back(RandomColour(random));
  for (size_t i = 0; i < entries.size(); ++i) {
    colours.push_back(entries[i]);
    const Rgb& other = entries[(i * 7 + 1) % entries.size()];
    colours.push_back({static_cast<uint8_t>((entries[i][0] + other[0]) / 2),
                       static_cast<uint8_t>((entries[i][1] + other[1]) / 2),
                       static_cast<uint8_t>((entries[i][2] + other[2]) / 2)});
  }
  for (int red : {0, 3, 4, 15, 16, 127, 128, 252, 255})
    for (int green : {0, 3, 4, 15, 16, 127, 128, 252, 255})
      for (int blue : {0, 3, 4, 15, 16, 127, 128, 252, 255})
        colours.push_back({static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)});
  return colours;
}

TEST(NearestEntryTest, EveryColourFindsTheEntryATrialOfAllWouldFind) {
  struct Case {
    const char* Name;
    Entries Palette;
  };
  Entries spread = RandomEntries(1, 256, 156);
  Entries repeated = RandomEntries(2, 40, 156);
  repeated.insert(repeated.end(), repeated.begin(), repeated.end());  // every colour twice
  Entries greys;
  for (int value = 0; value < 256; value += 17) {
    const auto v = static_cast<uint8_t>(value);
    greys.push_back({v, v, v});
  }
  std::mt19937 random(6);
  Entries everywhere;
  for (int i = 0; i < 256; ++i) everywhere.push_back(RandomColour(random));
  const Case cases[] = {
      {"spread over the whole cube", everywhere},  // more bins of several candidates than answers are kept for
      {"spread over a wide box", spread},
      {"crowded in a small cube", RandomEntries(3, 256, 6)},
      {"each colour twice", repeated},
      {"one entry", {{10, 20, 30}}},
      {"two entries tied along a plane", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}},
      {"greys", greys},
  };
  for (const Case& c : cases) {
    NearestEntryTable table;
    StartNearestTable(table, c.Palette, true);
    for (const Rgb& colour : TrialColours(c.Palette)) {
      const uint8_t found = NearestEntry(table, colour[0], colour[1], colour[2]);
      ASSERT_EQ(found, NearestByTrial(c.Palette, colour))
          << c.Name << " at " << int{colour[0]} << "," << int{colour[1]} << "," << int{colour[2]};
    }
    ReleaseNearestTable(table);
  }
}

// Colours as the histogram gives them: one per bin, each with its count.
std::vector<WeightedColour> Gathered(const std::vector<Rgb>& colours, const std::vector<uint32_t>& counts) {
  std::vector<WeightedColour> gathered;
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb& c = colours[i];
    // The counts are dealt out in turn, before the sort, so they follow the order of the colours
    // as passed in. A list with one count gives it to every colour.
    const uint32_t count = counts[i % counts.size()];
    // The products are formed in 64 bits, so a large count cannot overflow the sums.
    gathered.push_back({HistogramBinOf(c[0], c[1], c[2]), count, int64_t{c[0]} * count, int64_t{c[1]} * count,
                        int64_t{c[2]} * count});
  }
  // The result is in rising order of bins, so the position of a colour in the argument does not
  // survive.
  std::sort(gathered.begin(), gathered.end(),
            [](const WeightedColour& a, const WeightedColour& b) { return a.Bin < b.Bin; });
  return gathered;
}

// The squared error of the colours against their nearest entries.
double ErrorOf(const Entries& entries, const std::vector<Rgb>& colours, const std::vector<uint32_t>& counts) {
  double total = 0;
  // The counts are dealt out by the same i % size as in Gathered, so both weigh a colour alike.
  // The nearest entry comes from the full trial, which keeps this measure independent of the code
  // under test.
  for (size_t i = 0; i < colours.size(); ++i)
    total += static_cast<double>(counts[i % counts.size()]) *
             Distance(colours[i], entries[NearestByTrial(entries, colours[i])]);
  return total;
}

// Distinct colours, one per bin.
std::vector<Rgb> DistinctColours(uint32_t seed, size_t count) {
  std::mt19937 random(seed);
  std::vector<Rgb> colours;
  std::set<uint32_t> bins;
  // A colour whose bin is already taken is dropped and another drawn. The loop ends only if there
  // are at least as many bins as colours asked for.
  while (colours.size() < count) {
    const Rgb c = RandomColour(random);
    if (bins.insert(HistogramBinOf(c[0], c[1], c[2])).second) colours.push_back(c);
  }
  return colours;
}

TEST(FitPaletteTest, AsManyEntriesAsColoursEndExactEvenFromOneStartingColour) {
  const std::vector<Rgb> colours = DistinctColours(5, 40);
  // All 40 entries start as black, so at first they are equal and cannot divide the colours among
  // them. The fit has to move the idle ones to other colours.
  Entries entries(40, Rgb{0, 0, 0});
  EXPECT_EQ(FitPalette(entries, Gathered(colours, {1, 5, 30})), 0.0);
  // The order of the entries is open, so sets are compared. As the 40 colours are distinct, equal
  // sets mean that each entry has taken a different one.
  EXPECT_EQ(std::set<Rgb>(entries.begin(), entries.end()), std::set<Rgb>(colours.begin(), colours.end()));
}

TEST(FitPaletteTest, EntriesNoColourNeedsStayWhereTheyAre) {
  const std::vector<Rgb> colours = {{10, 10, 10}, {200, 30, 40}, {5, 250, 100}};
  // The first three entries match the colours exactly, so the error is already 0 and moving the
  // two spare ones could gain nothing.
  Entries entries = {{10, 10, 10}, {200, 30, 40}, {5, 250, 100}, {255, 255, 255}, {64, 64, 64}};
  const Entries before = entries;
  EXPECT_EQ(FitPalette(entries, Gathered(colours, {3})), 0.0);
  EXPECT_EQ(entries, before);
}

TEST(FitPaletteTest, FarthestFirstStartTakesTheHeaviestThenTheFarthestColours) {
  const std::vector<Rgb> colours = {{10, 10, 10}, {12, 200, 10}, {250, 250, 250}, {14, 14, 14}};
  Entries entries = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}};
  // Counts 1, 2, 3, 50 in that order: the heaviest is (14, 14, 14), white
  // is the farthest from it, then green; (10, 10, 10) comes last.
  std::vector<WeightedColour> gathered = Gathered(colours, {1, 2, 3, 50});
  // The squared distances from (14, 14, 14) are 167088 for white, 34616 for green and 48 for (10,
  // 10, 10). Four colours fill four entries, and the last two keep their values.
  FarthestFirstStart(entries, gathered);
  EXPECT_EQ(entries, (Entries{{14, 14, 14}, {250, 250, 250}, {12, 200, 10}, {10, 10, 10}, {5, 5, 5}, {6, 6, 6}}));
}

// Many colours for few entries: the fit lowers the error below the start,
// however poor or good the start was.
TEST(FitPaletteTest, FittingLowersTheErrorOfTheStartingPalette) {
  const std::vector<Rgb> colours = DistinctColours(8, 3000);
  const std::vector<uint32_t> counts = {1, 2, 9, 4, 100};
  // The starts are entries unrelated to the colours, one grey 16 times, and a fair choice. The
  // last works because the same seed draws the same sequence: its 64 colours are the first 64 of
  // the 3000.
  const Entries starts[] = {
      RandomEntries(4, 32, 156),
      Entries(16, Rgb{128, 128, 128}),
      DistinctColours(8, 64),  // the first 64 colours themselves
  };
  for (const Entries& start : starts) {
    Entries entries = start;
    FitPalette(entries, Gathered(colours, counts));
    EXPECT_EQ(entries.size(), start.size());
    // The fit must take off more than a fifth of the error. ErrorOf measures both sides, so the
    // test does not rely on the figure that FitPalette returns.
    EXPECT_LT(ErrorOf(entries, colours, counts), 0.8 * ErrorOf(start, colours, counts));
  }
}

TEST_F(RefinedPaletteTest, HistogramHoldsTheDrawnPixelsOfEachFrame) {
  // Two colours of one bin, and a third colour outside the drawn rectangle.
  SetCurrentFrame(3, 2, [](uint32_t x, uint32_t y) -> Rgb {
    if (x == 2) return {9, 9, 9};
    return y == 0 ? Rgb{200, 100, 1} : Rgb{203, 102, 2};
  });
  SetDrawnRect(0, 0, 1, 1);
  AddFrameToHistogram(Colour.Histogram, ComposedFrame{Frame, Drawn, false});
  // A colour-mapped frame adds the colours its indices stand for.
  PictureBuffer indices;
  AllocPicture(indices, 2, 1);
  indices.Rows[0][0] = 7;
  indices.Rows[0][1] = 7;
  InputColours palette{};
  palette[7] = {30, 20, 10, 255};  // blue, green, red, alpha
  const DrawnRectangle whole{0, 0, 1, 0};
  AddFrameToHistogram(Colour.Histogram, ComposedFrame{indices, whole, true, &palette});
  FreePicture(indices);

  ASSERT_FALSE(HistogramIsEmpty(Colour.Histogram));
  const std::vector<WeightedColour> colours = TakeGatheredColours(Colour.Histogram).Bins;
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0].Bin, HistogramBinOf(10, 20, 30));
  EXPECT_EQ(colours[0].Count, 2u);
  EXPECT_EQ(colours[0].SumRed, 20);
  EXPECT_EQ(colours[0].SumBlue, 60);
  EXPECT_EQ(colours[1].Bin, HistogramBinOf(200, 100, 1));
  EXPECT_EQ(colours[1].Count, 4u);
  EXPECT_EQ(colours[1].SumRed, 2 * 200 + 2 * 203);
  EXPECT_EQ(colours[1].SumGreen, 2 * 100 + 2 * 102);
  EXPECT_EQ(colours[1].SumBlue, 2 * 1 + 2 * 2);
  EXPECT_TRUE(HistogramIsEmpty(Colour.Histogram));
}

// Exact colours are counted up to kExactColourLimit distinct colours (over
// several frames), and dropped with one more.
TEST_F(RefinedPaletteTest, ExactColoursAreCountedUntilThereAreTooMany) {
  for (const uint32_t distinct : {kExactColourLimit, kExactColourLimit + 1}) {
    SCOPED_TRACE(distinct);
    // Colour i is (i / 256, i % 256, 7); the first row shows colour 0 twice
    // more, and the frame is added twice.
    const uint32_t width = 256;
    const uint32_t height = (distinct + width - 1) / width + 1;
    SetCurrentFrame(width, height, [distinct](uint32_t x, uint32_t y) -> Rgb {
      const uint32_t i = y == 0 ? (x < 3 ? 0 : x - 2) : std::min(254 + (y - 1) * width + x, distinct - 1);
      return {static_cast<uint8_t>(i / 256), static_cast<uint8_t>(i % 256), 7};
    });
    AddFrameToHistogram(Colour.Histogram, ComposedFrame{Frame, Drawn, false});
    AddFrameToHistogram(Colour.Histogram, ComposedFrame{Frame, Drawn, false});
    const GatheredColours gathered = TakeGatheredColours(Colour.Histogram);
    ASSERT_EQ(gathered.ExactKept, distinct == kExactColourLimit);
    // The bins hold every pixel either way: made from the exact colours, or
    // given them when they were dropped.
    uint64_t binned = 0;
    for (const WeightedColour& bin : gathered.Bins) binned += bin.Count;
    EXPECT_EQ(binned, 2u * width * height);
    if (!gathered.ExactKept) {
      EXPECT_TRUE(gathered.Exact.empty());
      continue;
    }
    ASSERT_EQ(gathered.Exact.size(), distinct);
    EXPECT_EQ(gathered.Exact[0].Count, 6u);
    EXPECT_EQ(gathered.Exact[0].SumGreen, 0);
    EXPECT_EQ(gathered.Exact[0].SumBlue, 6 * 7);
    // Bin order, then red, green, blue inside a bin: the first bin holds
    // (0, 0, 7) (0, 1, 7) ... (0, 3, 7) (1, 0, 7) ... (3, 3, 7), then (0, 4, 7).
    EXPECT_EQ(gathered.Exact[1].SumGreen, 2 * 1);
    EXPECT_EQ(gathered.Exact[4].Bin, HistogramBinOf(0, 0, 7));
    EXPECT_EQ(gathered.Exact[4].SumRed, 2 * 1);
    EXPECT_EQ(gathered.Exact[4].SumGreen, 0);
    EXPECT_EQ(gathered.Exact[16].Bin, HistogramBinOf(0, 4, 7));
    EXPECT_EQ(gathered.Exact[16].SumGreen, 2 * 4);
    for (size_t i = 1; i < gathered.Exact.size(); ++i) ASSERT_LE(gathered.Exact[i - 1].Bin, gathered.Exact[i].Bin);
  }
}

TEST(SplitWorstClustersTest, TheClusterOfLargestErrorSplitsAtItsWorstServedColour) {
  struct Case {
    const char* Name;
    Entries Start;
    size_t Used;  // the entries of Start in use
    std::vector<Rgb> Colours;
    std::vector<uint32_t> Counts;
    Entries Expected;  // the entries in use afterwards
  };
  const Case cases[] = {
      // (100, 0, 0) is worst served (100^2 x 10), then (200, 0, 0), now nearer to it.
      {"a line of three", {{0, 0, 0}, {9, 9, 9}, {9, 9, 9}}, 1, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, {1, 10, 1},
       {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}},
      // Near black five colours of error 100 each outweigh the one colour of
      // error 400 near white: black's cluster splits, at its first colour.
      {"many small errors outweigh one large",
       {{0, 0, 0}, {255, 255, 255}, {1, 1, 1}},
       2,
       {{0, 0, 10}, {0, 10, 0}, {10, 0, 0}, {0, 6, 8}, {6, 8, 0}, {255, 255, 235}},
       {1},
       {{0, 0, 0}, {255, 255, 255}, {0, 0, 10}}},
      // Fewer colours than entries: the fill ends once every colour is served
      // exactly. (90, 20, 20) is the farther from black.
      {"colours run out", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, 1, {{50, 50, 50}, {90, 20, 20}}, {3},
       {{0, 0, 0}, {90, 20, 20}, {50, 50, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Entries entries = c.Start;
    const size_t used = SplitWorstClusters(entries, c.Used, Gathered(c.Colours, c.Counts));
    EXPECT_EQ(Entries(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(used)), c.Expected);
  }
}

// A smooth frame of a few thousand colours, as photographs have.
Rgb Smooth(uint32_t x, uint32_t y) {
  // Adds 0 to 10 to red and three times that to green, so neighbouring pixels do not follow a
  // plain ramp.
  const uint32_t wobble = (x * 7 + y * 13) % 11;
  return {static_cast<uint8_t>(x * 4 + wobble), static_cast<uint8_t>(y * 5 + 3 * wobble),
          static_cast<uint8_t>(255 - x * 2 - y * 3)};
}

void RefinedPaletteTest::ScanAndBuild(bool refine) {
  JobSettings.RefinedPalette = refine;
  SetCurrentFrame(60, 48, Smooth);
  ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
  SetColourLimit(Colour.Tree, kPaletteColourLimit);
  BuildPalette(Colour.Tree);
  RefinePalette(Colour);
}

TEST_F(RefinedPaletteTest, WithoutTheSwitchNothingIsGatheredOrRefined) {
  ScanAndBuild(false);
  EXPECT_TRUE(HistogramIsEmpty(Colour.Histogram));
  EXPECT_FALSE(PaletteIsRefined(Colour.Refined));
}

TEST_F(RefinedPaletteTest, RefinedFramesMapToTheNearestRefinedEntry) {
  ScanAndBuild(true);
  ASSERT_TRUE(PaletteIsRefined(Colour.Refined));
  const auto count = static_cast<std::ptrdiff_t>(RefinedEntryCount(Colour.Refined));
  const Entries entries(Palette.begin(), Palette.begin() + count);
  SetCurrentFrame(60, 48, Smooth);
  SetDrawnRect(1, 1, 58, 46);
  MapFrame(Colour, Frame, Drawn);
  for (uint32_t y = 0; y < 48; ++y) {
    for (uint32_t x = 0; x < 60; ++x) {
      const bool drawn = x >= 1 && x <= 58 && y >= 1 && y <= 46;
      ASSERT_EQ(Frame.Rows[y][x], drawn ? NearestByTrial(entries, Smooth(x, y)) : 0) << x << "," << y;
    }
  }
}

}  // namespace
