// Mapping frames to palette indices, dithering, and packing true colour.
#include "colour/map_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "colour/colour_test_support.h"
#include "colour/colour_tree.h"
#include "colour/dither_tables.h"
#include "colour/error_table.h"
#include "colour/palette.h"
#include "core/grey_weights.h"
#include "core/job_settings.h"
#include "platform/console.h"
#include "input/reader_state.h"

namespace {

using Bytes = std::vector<std::vector<uint8_t>>;

Rgb Grey(uint8_t value) { return {value, value, value}; }

// A frame of smooth colours with some noise, as photographs have.
Rgb PhotoLike(uint32_t x, uint32_t y) {
  const uint32_t wobble = (x * 7 + y * 13) % 11;
  return {static_cast<uint8_t>(x * 9 + wobble), static_cast<uint8_t>(y * 11 + 3 * wobble),
          static_cast<uint8_t>(255 - x * 5 - y * 3)};
}

// MapFrame turns Frame's 4-byte pixels into its output in place, so a test must build the frame
// again before it maps or scans another time.
class MapFrameTest : public ColourTest {
 protected:
  Bytes FrameBytes() const {
    Bytes rows;
    for (uint32_t y = 0; y < Frame.RowCount; ++y) rows.emplace_back(Frame.Rows[y], Frame.Rows[y] + Frame.BytesPerRow);
    return rows;
  }

  // Leaves the tree completed for lookups and a fresh frame of the same colours, all of it drawn.
  // A colour limit set on the tree beforehand holds for the scan; a smaller drawn rectangle has to
  // be set after the call.
  void UseTreePaletteOf(uint32_t width, uint32_t height, Rgb (*colour)(uint32_t, uint32_t)) {
    SetCurrentFrame(width, height, colour);
    ScanPicture(Colour, ComposedFrame{Frame, Drawn, false});
    BuildPalette(Colour.Tree);
    SetCurrentFrame(width, height, colour);
  }

  // Pixel by pixel, as the dither is defined: look up, then hand each
  // component's error to the neighbours one share at a time, clamping each.
  Bytes DiffuseOneByOne(const DrawnRectangle& area);
};

// The four shares must add up to the error exactly, or the picture would drift lighter or darker.
// For 255 under Floyd-Steinberg, 16 + 48 + 80 leaves 111 for the right neighbour, although 7/16 of
// 255 alone would round to 112.
TEST(ErrorTableTest, SplitsAddUpToTheErrorAndMatchTheWorkedExamples) {
  struct Case {
    DitherKindCode Kind;
    int Error;
    ErrorSplit Split;  // below right, below left, below, right
  };
  const Case cases[] = {
      {DitherKindCode::FloydSteinberg, 16, {1, 3, 5, 7}},
      {DitherKindCode::FloydSteinberg, 8, {0, 2, 2, 4}},  // 8/16 and 6 x 5/12 are halves, rounded to even
      {DitherKindCode::FloydSteinberg, -16, {-1, -3, -5, -7}},
      {DitherKindCode::FloydSteinberg, 255, {16, 48, 80, 111}},
      {DitherKindCode::SierraLite, 4, {0, 1, 1, 2}},
      {DitherKindCode::SierraLite, 22, {0, 6, 6, 10}},  // 5.5 rounds to 6
      {DitherKindCode::SierraLite, 255, {0, 64, 64, 127}},
  };
  ErrorTables tables;
  for (const Case& c : cases) {
    JobSettings.DitherKind = c.Kind;
    BuildErrorTable(tables);
    const ErrorSplit& split = tables.Splits[c.Error + kLargestError];
    EXPECT_EQ(split.BelowRight, c.Split.BelowRight) << c.Error;
    EXPECT_EQ(split.BelowLeft, c.Split.BelowLeft) << c.Error;
    EXPECT_EQ(split.Below, c.Split.Below) << c.Error;
    EXPECT_EQ(split.Right, c.Split.Right) << c.Error;
  }
  for (DitherKindCode kind : {DitherKindCode::FloydSteinberg, DitherKindCode::SierraLite}) {
    JobSettings.DitherKind = kind;
    BuildErrorTable(tables);
    for (int e = -kLargestError; e <= kLargestError; ++e) {
      const ErrorSplit& split = tables.Splits[e + kLargestError];
      ASSERT_EQ(split.BelowRight + split.BelowLeft + split.Below + split.Right, e);
    }
  }
  // This test has no fixture to reset the global settings, so it puts the defaults back itself.
  JobSettings = JobSettingsRecord{};
}

TEST_F(MapFrameTest, OrderedDitherAddsTheShiftedProductAndClamps) {
  JobSettings.OrderedStrength = 6;
  const OrderedTable table = MakeOrderedTable();
  EXPECT_EQ(OrderedRow(table, 3, 0)[255], 314);  // m = 15: 255 + 3825 / 64
  EXPECT_EQ(OrderedRow(table, 0, 0)[255], 195);  // m = -15: 255 - 60, rounded down
  EXPECT_EQ(OrderedRow(table, 3, 1)[100], 98);   // m = -1: -100 / 64 rounds down to -2

  // Through the 3/3/2 mapping: m is -15, 9, -9, 15 along the first row.
  JobSettings.PaletteKind = PaletteKindCode::Fixed332;
  JobSettings.DitherKind = DitherKindCode::Ordered;
  SetCurrentFrame(4, 1, [](uint32_t, uint32_t) { return Grey(255); });
  MapFrame(Colour, Frame, Drawn);
  // 255 moved by m = -9 is 255 - 36 = 219. Both 195 and 219 start with the bits 110, and packed as
  // 110 110 11 that is 219; the two raised values clamp to 255.
  EXPECT_EQ(FrameBytes(), (Bytes{{219, 255, 219, 255}}));  // 195 and 219 both give 219
}

// Each level count goes with the shift that gives it: 256 >> 2 is 64, so grey 100 gives 100 >> 2 =
// 25. Diffusion measures the error from level << shift: 144 at level 1 of 2 leaves 144 - 128 = 16.
// With Sierra Lite, 150 at (1,0) leaves 22 and sends 6 below left, so (0,1) becomes 100 + 25 + 6 =
// 131, level 1.
TEST_F(MapFrameTest, GreyLevelsFollowTheDither) {
  struct Case {
    const char* Name;
    int16_t Levels;
    uint8_t Shift;
    DitherKindCode Dither;
    int16_t Strength;
    uint8_t Grey;
    Bytes Expected;  // 2 x 2
  };
  const Case cases[] = {
      {"64 levels, white", 64, 2, DitherKindCode::NoDither, -1, 255, {{63, 63}, {63, 63}}},
      {"64 levels, 100", 64, 2, DitherKindCode::NoDither, -1, 100, {{25, 25}, {25, 25}}},
      {"4 levels, strongest ordered, dark", 4, 6, DitherKindCode::Ordered, 3, 20, {{0, 0}, {0, 0}}},
      // Grey 251: m = -15 and -7 pull it below 0 and to 31 (level 0); m = 9
      // and 1 push it past the top.
      {"4 levels, strongest ordered, light", 4, 6, DitherKindCode::Ordered, 3, 250, {{0, 3}, {3, 0}}},
      // 100 at (0,0) sends 44 right, 31 below, 6 below right; 144 at (1,0)
      // gives level 1 and sends 3 below left, 5 below; 134 at (0,1) gives
      // level 1 and sends 3 right; 114 at (1,1) stays level 0.
      {"2 levels, Floyd-Steinberg", 2, 7, DitherKindCode::FloydSteinberg, -1, 100, {{0, 1}, {1, 0}}},
      {"2 levels, Sierra Lite", 2, 7, DitherKindCode::SierraLite, -1, 100, {{0, 1}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The reset replaces the settings as a whole, so it must come before the case's own values are
    // stored.
    ResetColourState(Colour);
    JobSettings.PaletteKind = PaletteKindCode::Grey;
    JobSettings.GreyLevels = c.Levels;
    JobSettings.GreyShift = c.Shift;
    JobSettings.DitherKind = c.Dither;
    JobSettings.OrderedStrength = c.Strength;
    SetCurrentFrame(2, 2, [&](uint32_t, uint32_t) { return Grey(c.Grey); });
    MapFrame(Colour, Frame, Drawn);
    EXPECT_EQ(FrameBytes(), c.Expected);
  }
}

TEST_F(MapFrameTest, GreyUsesTheLuminanceWeights) {
  JobSettings.PaletteKind = PaletteKindCode::Grey;
  JobSettings.GreyLevels = 256;
  SetCurrentFrame(3, 1, [](uint32_t x, uint32_t) {
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    return colours[x];
  });
  MapFrame(Colour, Frame, Drawn);
  EXPECT_EQ(FrameBytes(), (Bytes{{76, 150, 28}}));  // 76.5 rounds to even
}

// The weights are rounded 32-bit float products: where exact arithmetic
// would land on a half, the float's own error decides.
TEST(GreyWeightsTest, AreRoundedFloatProducts) {
  BuildGreyWeights();
  struct Case { int V; int Red, Green, Blue; };
  // Red's weight is 0.3. For 95 and 175 the exact products are 28.5 and 52.5, yet 29 and 53 are
  // expected where rounding halves to even would give 28 and 52; 255 gives 76.5 and does round to
  // the even 76.
  const Case cases[] = {{0, 0, 0, 0}, {50, 15, 29, 6}, {95, 29, 56, 10}, {175, 53, 103, 19}, {255, 76, 150, 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.V);
    EXPECT_EQ(GreyWeights[c.V][0], c.Red);
    EXPECT_EQ(GreyWeights[c.V][1], c.Green);
    EXPECT_EQ(GreyWeights[c.V][2], c.Blue);
  }
}

// Draw(16) gives 0 to 15, and taking off the amplitude 8 gives -8 to 7, so the top end is one
// short of the amplitude. Ten thousand draws from a fixed seed make both ends turn up, and
// repeatably.
TEST(NoiseGeneratorTest, AmplitudeEightDrawsFromMinusEightToSeven) {
  NoiseGenerator noise{987654321};
  int lowest = 100;
  int highest = -100;
  for (int i = 0; i < 10000; ++i) {
    const int n = static_cast<int>(noise.Draw(16)) - 8;
    lowest = std::min(lowest, n);
    highest = std::max(highest, n);
  }
  EXPECT_EQ(lowest, -8);
  EXPECT_EQ(highest, 7);
  EXPECT_EQ(noise.Draw(0), 0u);
}

// For the frames to match, the noise has to start from NoiseSeed again for each one instead of
// running on from the last; otherwise a still picture would flicker.
TEST_F(MapFrameTest, NoiseIsTheSameInEveryFrameOfARun) {
  for (PaletteKindCode kind : {PaletteKindCode::Fixed332, PaletteKindCode::Optimal, PaletteKindCode::Grey}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ResetColourState(Colour);
    if (kind == PaletteKindCode::Optimal) UseTreePaletteOf(16, 8, PhotoLike);
    JobSettings.PaletteKind = kind;
    JobSettings.GreyLevels = 16;
    JobSettings.GreyShift = 4;
    JobSettings.DitherKind = DitherKindCode::RandomNoise;
    JobSettings.NoiseAmplitude = 40;
    JobSettings.NoiseSpan = 80;
    JobSettings.NoiseSeed = 4242;
    Bytes frames[2];
    for (Bytes& frame : frames) {
      SetCurrentFrame(16, 8, [](uint32_t, uint32_t) { return Grey(128); });
      MapFrame(Colour, Frame, Drawn);
      frame = FrameBytes();
    }
    EXPECT_EQ(frames[0], frames[1]);
    // The noise does change pixels of one colour.
    const std::vector<uint8_t>& row = frames[0][0];
    EXPECT_NE(std::count(row.begin(), row.end(), row[0]), static_cast<ptrdiff_t>(row.size()));
  }
}

// A 15-bit pixel holds red, green and blue in five bits each, from the top down, and is stored low
// byte first. (8, 16, 24) becomes 1, 2, 3: 1 << 10 | 2 << 5 | 3 = 0x0443, stored as 0x43, 0x04.
TEST_F(MapFrameTest, PackingStoresFifteenOrTwentyFourBitPixelsWhereTheyWereDrawn) {
  JobSettings.PaletteKind = PaletteKindCode::TrueColour;
  JobSettings.BytesPerPixel = 2;
  SetCurrentFrame(3, 1, [](uint32_t x, uint32_t) {
    const Rgb colours[] = {{255, 255, 255}, {255, 0, 0}, {8, 16, 24}};
    return colours[x];
  });
  MapFrame(Colour, Frame, Drawn);
  EXPECT_EQ(FrameBytes(), (Bytes{{0xFF, 0x7F, 0x00, 0x7C, 0x43, 0x04}}));

  ResetColourState(Colour);
  JobSettings.PaletteKind = PaletteKindCode::TrueColour;
  JobSettings.BytesPerPixel = 3;
  JobSettings.DitherKind = DitherKindCode::FloydSteinberg;  // has no effect on 24 bits
  SetCurrentFrame(12, 2, [](uint32_t x, uint32_t) { return Rgb{static_cast<uint8_t>(x), 20, 30}; });
  // Pixel 10 starts at byte 10 x 3 = 30 of a 36-byte row. The frame had colours everywhere, so
  // zeros outside the rectangle show that undrawn pixels are cleared, not copied.
  SetDrawnRect(10, 1, 11, 1);
  MapFrame(Colour, Frame, Drawn);
  const Bytes packed = FrameBytes();
  ASSERT_EQ(packed.size(), 2u);
  ASSERT_EQ(packed[1].size(), 36u);
  EXPECT_EQ(packed[0], std::vector<uint8_t>(36, 0));
  std::vector<uint8_t> expected(36, 0);
  const uint8_t drawn[] = {30, 20, 10, 30, 20, 11};  // blue, green, red from byte 30
  std::copy(std::begin(drawn), std::end(drawn), expected.begin() + 30);
  EXPECT_EQ(packed[1], expected);
}

// Whole frames are packed several pixels at a step; widths that leave 0 to 3
// pixels over at the end of the frame, and rows that start inside a step,
// must keep every pixel in its row.
TEST_F(MapFrameTest, PackingAWholeFrameKeepsEveryPixelInPlace) {
  for (const uint16_t bytesPerPixel : {uint16_t{2}, uint16_t{3}}) {
    // Three rows of these widths make 3, 15, 18, 21 and 24 pixels, which leave 3, 3, 2, 1 and 0
    // over from steps of four. At width 5, row 1 begins at pixel 5, the second of its step.
    for (const uint32_t width : {1u, 5u, 6u, 7u, 8u}) {
      SCOPED_TRACE(testing::Message() << bytesPerPixel << " bytes, width " << width);
      ResetColourState(Colour);
      JobSettings.PaletteKind = PaletteKindCode::TrueColour;
      JobSettings.BytesPerPixel = bytesPerPixel;
      SetCurrentFrame(width, 3, PhotoLike);
      MapFrame(Colour, Frame, Drawn);
      Bytes expected;
      for (uint32_t y = 0; y < 3; ++y) {
        std::vector<uint8_t>& row = expected.emplace_back();
        for (uint32_t x = 0; x < width; ++x) {
          const auto [red, green, blue] = PhotoLike(x, y);
          if (bytesPerPixel == 3) {
            row.insert(row.end(), {blue, green, red});
          } else {
            const uint16_t word = static_cast<uint16_t>((red >> 3) << 10 | (green >> 3) << 5 | blue >> 3);
            row.insert(row.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
          }
        }
      }
      EXPECT_EQ(FrameBytes(), expected);
    }
  }
}

TEST_F(MapFrameTest, TreeMappingLooksUpEveryDrawnPixelAndLeavesTheRestZero) {
  for (PaletteKindCode kind : {PaletteKindCode::Optimal, PaletteKindCode::FromFile}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ResetColourState(Colour);
    UseTreePaletteOf(20, 10, PhotoLike);
    JobSettings.PaletteKind = kind;
    // Comes after UseTreePaletteOf, which sets the drawn rectangle back to the whole frame.
    SetDrawnRect(2, 1, 17, 8);
    MapFrame(Colour, Frame, Drawn);
    const Bytes mapped = FrameBytes();
    for (uint32_t y = 0; y < 10; ++y) {
      for (uint32_t x = 0; x < 20; ++x) {
        const bool drawn = x >= 2 && x <= 17 && y >= 1 && y <= 8;
        const Rgb colour = PhotoLike(x, y);
        ASSERT_EQ(mapped[y][x], drawn ? LookupIndex(Colour.Tree, colour[0], colour[1], colour[2]) : 0) << x << "," << y;
      }
    }
  }
}

// With no picture colour in the root's first octant, black does not look up
// index 0; a row of black must still get black's own index.
TEST_F(MapFrameTest, BlackAtTheStartOfARowGetsItsOwnIndex) {
  // 16 reds x 8 greens x 2 blues fill all 256 entries, so no standard black is added. Black falls
  // in an empty octant and takes the entry nearest its centre (64, 64, 64): (128, 64, 0), which
  // wins the tie with (128, 64, 128) by its lower index.
  for (int red = 128; red < 256; red += 8)
    for (int green = 0; green < 256; green += 32)
      for (int blue : {0, 128}) AddColour(Colour.Tree, red, green, blue, 1);
  BuildPalette(Colour.Tree);
  const uint8_t blackIndex = LookupIndex(Colour.Tree, 0, 0, 0);
  // If black looked up 0, a mapping that merely presumed 0 at the start of a row would pass as
  // well.
  ASSERT_NE(blackIndex, 0);
  JobSettings.PaletteKind = PaletteKindCode::Optimal;
  SetCurrentFrame(3, 1, [](uint32_t x, uint32_t) { return x < 2 ? Rgb{0, 0, 0} : Rgb{200, 64, 0}; });
  MapFrame(Colour, Frame, Drawn);
  EXPECT_EQ(FrameBytes(), (Bytes{{blackIndex, blackIndex, LookupIndex(Colour.Tree, 200, 64, 0)}}));
}

TEST_F(MapFrameTest, ErrorDiffusionPassesNothingFromExactPaletteColours) {
  for (DitherKindCode dither : {DitherKindCode::FloydSteinberg, DitherKindCode::SierraLite}) {
    SCOPED_TRACE(static_cast<int>(dither));
    ResetColourState(Colour);
    UseTreePaletteOf(12, 6, PhotoLike);
    const int32_t entries = ColourTreeLeafCount(Colour.Tree);
    JobSettings.PaletteKind = PaletteKindCode::Optimal;
    JobSettings.DitherKind = dither;
    // Each entry looks up itself, so each pixel's error is 0 and its neighbours keep their
    // colours; a share passed on by mistake could move a pixel to another entry.
    auto entryAt = [entries](uint32_t x, uint32_t y) { return Palette[(x * 5 + y * 7) % entries]; };
    SetCurrentFrame(12, 6, entryAt);
    MapFrame(Colour, Frame, Drawn);
    const Bytes mapped = FrameBytes();
    for (uint32_t y = 0; y < 6; ++y)
      for (uint32_t x = 0; x < 12; ++x) ASSERT_EQ(Palette[mapped[y][x]], entryAt(x, y)) << x << "," << y;
  }
}

// A grey between the palette's greys comes out as a mix of entries whose
// average is the grey, where plain mapping gives one entry everywhere.
TEST_F(MapFrameTest, ErrorDiffusionKeepsTheAverageColour) {
  for (DitherKindCode dither : {DitherKindCode::FloydSteinberg, DitherKindCode::SierraLite}) {
    SCOPED_TRACE(static_cast<int>(dither));
    ResetColourState(Colour);
    AddColour(Colour.Tree, 0, 0, 0, 1);  // the palette is the standard colours
    BuildPalette(Colour.Tree);
    JobSettings.PaletteKind = PaletteKindCode::Optimal;
    JobSettings.DitherKind = dither;
    // The palette has the greys 64 and 128, and plain lookup would turn 100 into 64 everywhere.
    // Mixing just these two, about 36 of 64 pixels must be 128 to average 100.
    SetCurrentFrame(32, 32, [](uint32_t, uint32_t) { return Grey(100); });
    MapFrame(Colour, Frame, Drawn);
    const Bytes mapped = FrameBytes();
    int64_t sums[3] = {};
    for (const std::vector<uint8_t>& row : mapped)
      for (uint8_t index : row)
        for (int component = 0; component < 3; ++component) sums[component] += Palette[index][component];
    // Shares that would leave the frame at its edges are dropped, so the average comes close to
    // 100 but need not equal it.
    for (int64_t sum : sums) EXPECT_NEAR(static_cast<double>(sum) / (32 * 32), 100.0, 2.0);
  }
}

// The plain reference for MapFrame's diffusion. It writes the spread errors into Frame itself, so
// the caller has to build the frame again before mapping. Frame must still hold 4-byte pixels, and
// the dither kind must be set already, as it decides the error table.
Bytes MapFrameTest::DiffuseOneByOne(const DrawnRectangle& area) {
  const ErrorSplits& table = CurrentErrorTable(Colour.Diffusion);
  Bytes indices(Frame.RowCount, std::vector<uint8_t>(Frame.BytesPerRow / 4, 0));
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    for (int32_t x = area.Left; x <= area.Right; ++x) {
      uint8_t* pixel = Frame.Rows[y] + 4 * x;
      // Null on the area's last row, even when the frame goes on below, so that no error leaves
      // the area.
      uint8_t* below = y < area.Bottom ? Frame.Rows[y + 1] + 4 * x : nullptr;
      const uint8_t k = LookupIndex(Colour.Tree, pixel[2], pixel[1], pixel[0]);
      indices[y][x] = k;
      // Pixels are blue, green, red and palette entries red, green, blue, hence 2 - byte. A byte
      // of 200 against an entry's 192 is an error of 8, which Floyd-Steinberg splits into 4 right,
      // 2 below, 2 below left and 0 below right.
      for (int byte = 0; byte < 3; ++byte)
        SpreadError(pixel + byte, below == nullptr ? nullptr : below + byte, x > area.Left, x < area.Right, 4,
                    table[pixel[byte] - Palette[k][2 - byte] + kLargestError]);
    }
  }
  return indices;
}

// Strong colours and noise against a 12-colour palette: large errors, so
// many shares are clamped at 0 or 255.
Rgb Harsh(uint32_t x, uint32_t y) {
  // Unsigned products wrap, which scatters the noise. Red also wraps on its way into a byte: at x
  // = 12, 276 becomes 20 plus the noise, so neighbours can jump from bright to dark.
  const uint32_t noise = (x * 2654435761u ^ y * 40503u) >> 7;
  return {static_cast<uint8_t>(x * 23 + noise % 64), static_cast<uint8_t>(noise % 256),
          static_cast<uint8_t>(y % 3 == 0 ? 255 : noise % 32)};
}

TEST_F(MapFrameTest, ErrorDiffusionGivesThePixelByPixelResultAtEveryEdge) {
  const DrawnRectangle areas[] = {
      {0, 0, 22, 9},   // the whole frame
      {3, 1, 17, 8},   // inside it
      {5, 0, 5, 9},    // one column
      {5, 2, 6, 9},    // two columns
      {0, 4, 22, 4},   // one row
  };
  for (DitherKindCode dither : {DitherKindCode::FloydSteinberg, DitherKindCode::SierraLite}) {
    for (const DrawnRectangle& area : areas) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(dither) << ": " << area.Left << "," << area.Top << " to "
                                      << area.Right << "," << area.Bottom);
      ResetColourState(Colour);
      // Set after the reset, which puts the limit back to 256, and before the scan that folds the
      // tree to it.
      SetColourLimit(Colour.Tree, 12);
      UseTreePaletteOf(23, 10, Harsh);
      JobSettings.PaletteKind = PaletteKindCode::Optimal;
      JobSettings.DitherKind = dither;
      const Bytes expected = DiffuseOneByOne(area);
      // The reference has changed the pixels, so MapFrame needs a new frame to start from the same
      // colours. Building it widens the drawn rectangle, which is why the area is set next.
      SetCurrentFrame(23, 10, Harsh);
      SetDrawnRect(area.Left, area.Top, area.Right, area.Bottom);
      MapFrame(Colour, Frame, Drawn);
      EXPECT_EQ(FrameBytes(), expected);
    }
  }
}

TEST_F(MapFrameTest, UnsupportedCombinationsEndTheRun) {
  struct Case {
    PaletteKindCode Kind;
    uint16_t BytesPerPixel;
    DitherKindCode Dither;
    const char* Message;
  };
  const Case cases[] = {
      {PaletteKindCode::Fixed332, 1, DitherKindCode::FloydSteinberg, "Some dithers not supported yet."},
      {PaletteKindCode::Fixed332, 1, DitherKindCode::SierraLite, "Some dithers not supported yet."},
      {PaletteKindCode::TrueColour, 2, DitherKindCode::Ordered, "Some dithers not supported yet."},
      {PaletteKindCode::TrueColour, 4, DitherKindCode::NoDither, "Some palette types not supported yet."},
  };
  for (const Case& c : cases) {
    JobSettings.PaletteKind = c.Kind;
    JobSettings.BytesPerPixel = c.BytesPerPixel;
    JobSettings.DitherKind = c.Dither;
    SetCurrentFrame(2, 2, [](uint32_t, uint32_t) { return Grey(9); });
    // The block runs in a child process, so ending the run there leaves this one going. The log is
    // started inside it so that the message reaches the stderr being compared, as a whole string
    // and not as a pattern.
    EXPECT_EXIT(
        {
          ConsoleStartLog(stdout, stderr);
          MapFrame(Colour, Frame, Drawn);
        },
        testing::ExitedWithCode(1),
        testing::Matcher<const std::string&>(std::string("\nERROR: ") + c.Message + "\nAborting.\n"));
  }
}

}  // namespace
