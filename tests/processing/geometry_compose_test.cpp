// Scaling, rotation and sub-pixel placement inside whole frames: the output
// size they settle, the console lines they write (and do not write), and
// what pictures kept colour-mapped by "/NM" may go through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/job_settings.h"
#include "core/layers.h"
#include "processing/compose.h"
#include "processing/compose_test_support.h"

namespace {

const Rgba kWhite{255, 255, 255, 255};

using GeometryComposeTest = ComposeTest;

TEST_F(GeometryComposeTest, OutputSizeFollowsScalingAndRotation) {
  struct Case {
    int32_t Width, Height;
    std::vector<std::string> Options;
    int32_t OutputWidth, OutputHeight;
  };
  const Case cases[] = {
      {100, 50, {"/ROT45"}, 107, 107},   // clockwise, then the shears of 45 on 50 x 100
      {64, 48, {"/ROT-30"}, 80, 75},
      {64, 48, {"/ROT-360"}, 64, 48},    // clockwise and back
      {64, 48, {"/ROT90"}, 48, 64},
      {64, 48, {"/SC20,10", "/ROT-90"}, 10, 20},
      {64, 48, {"/ROT0,0", "/ROT90,100"}, 64, 48},  // frame 0 is not turned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options.back());
    AddPicture("P.TGA", SolidPicture(c.Width, c.Height, kWhite));
    std::vector<std::string> arguments{"P.TGA", "/FT", "/B32"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    Settle(arguments);
    EXPECT_EQ(JobSettings.OutputWidth, c.OutputWidth);
    EXPECT_EQ(JobSettings.OutputHeight, c.OutputHeight);
    // The turned picture fills the frame it sized.
    Compose(0);
    EXPECT_EQ(Composition.Drawn.Right, c.OutputWidth - 1);
    EXPECT_EQ(Composition.Drawn.Bottom, c.OutputHeight - 1);
    FreePicture(Composition.Frame);
    ReleaseLayers();
  }
}

TEST_F(GeometryComposeTest, TurnedByAQuarterPixelsMoveWhole) {
  // Red x, green y; turned clockwise, new (c, r) is old (r, H - 1 - c).
  AddPicture("P.TGA", CoordinatePicture(3, 2));
  Settle({"P.TGA", "/ROT90", "/FT", "/B32"});
  Compose(0);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 2; ++c)
      EXPECT_EQ(At(c, r), (Rgba{static_cast<uint8_t>(r), static_cast<uint8_t>(1 - c), 0, 255}));
}

TEST_F(GeometryComposeTest, CentringShiftsByTheHalfPixel) {
  // 3 x 3 centred in 4 x 4 stands at (0.5, 0.5): the picture is shifted into
  // 4 x 4, its edges half covered (alpha form, as the output has 32 bits).
  AddPicture("P.TGA", SolidPicture(3, 3, kWhite));
  Settle({"P.TGA", "/R4,4", "/FT", "/B32"});
  Compose(0);
  EXPECT_EQ(Composition.Drawn.Right, 3);
  EXPECT_EQ(Composition.Drawn.Bottom, 3);
  EXPECT_EQ(At(1, 1), kWhite);
  EXPECT_EQ(At(1, 0), (Rgba{128, 128, 128, 128}));
  EXPECT_EQ(At(1, 3), (Rgba{128, 128, 128, 128}));
  // Halved across, then blended down with alpha 128 on both sides: the
  // colour is weighted by its alpha each time and never divided by it.
  EXPECT_EQ(At(0, 1), (Rgba{64, 64, 64, 128}));
  EXPECT_EQ(At(0, 0), (Rgba{32, 32, 32, 64}));
  EXPECT_EQ(At(3, 3), (Rgba{32, 32, 32, 64}));
}

TEST_F(GeometryComposeTest, StepsWriteTheirLinesOnlyWhenTheyChangeThePicture) {
  struct Case {
    std::vector<std::string> Options;
    const char* Transcript;
  };
  const Case cases[] = {
      {{"/SC4,4", "/ROT0"}, ""},
      {{"/SCF2,2"}, " (1 of 1) Scaling, 100%\n"},
      {{"/ROT360"}, " (1 of 1) Rotating 360 degrees...\n"},
      {{"/SC8,2", "/ROT-12.5", "/LOC0.5,0", "/LL", "/R30,30"},
       " (1 of 1) Scaling, 100%\n"
       "          Rotating -12.5 degrees...\n"
       "          Shifting...\n"},
  };
  AddPicture("P.TGA", SolidPicture(4, 4, kWhite));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options.front());
    std::vector<std::string> arguments{"P.TGA", "/FT", "/B32"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    Settle(arguments);
    EXPECT_EQ(ComposeTranscript(), c.Transcript);
    FreePicture(Composition.Frame);
    ReleaseLayers();
  }
}

TEST_F(GeometryComposeTest, ScaleSizesOutsidePictureSidesEndTheRun) {
  AddPicture("P.TGA", SolidPicture(4, 4, kWhite));
  for (const char* scale : {"/SC0,5", "/SCF40000,2"}) {
    SCOPED_TRACE(scale);
    Settle({"P.TGA", scale, "/R8,8", "/FT", "/B32"});
    const std::string size = scale[3] == 'F' ? "40000 x 2" : "0 x 5";
    ExpectRunEndsWith([&] { Compose(0); }, ErrorReport("A layer cannot be scaled to " + size + " pixels."));
    ReleaseLayers();
  }
}

TEST_F(GeometryComposeTest, KeptColourMappedPicturesScaleFastAndTurnByQuarters) {
  TestPicture indices{2, 1, {}, {7, 8}};
  AddPicture("P.TGA", indices);
  Settle({"P.TGA", "/NM", "/SCF4,1", "/ROT90"});
  ASSERT_TRUE(Compose(0).ColourMapped);
  ASSERT_EQ(Composition.Frame.BytesPerRow, 1u);
  ASSERT_EQ(Composition.Frame.RowCount, 4u);
  std::vector<uint8_t> column;
  for (uint32_t r = 0; r < 4; ++r) column.push_back(Composition.Frame.Rows[r][0]);
  EXPECT_EQ(column, (std::vector<uint8_t>{7, 7, 8, 8}));
}

TEST_F(GeometryComposeTest, KeptColourMappedPicturesCannotBeResampled) {
  struct Case {
    std::vector<std::string> Options;
    const char* Step;
  };
  const Case cases[] = {
      {{"/SC4,4"}, "smooth scaling"},
      {{"/ROT45"}, "angles other than multiples of 90"},
      {{"/LOC0.5,0", "/LL"}, "positions between whole pixels"},
  };
  AddPicture("P.TGA", IndexedPicture(2, 2, 7));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step);
    std::vector<std::string> arguments{"P.TGA", "/NM", "/R8,8"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    Settle(arguments);
    ExpectRunEndsWith([&] { Compose(0); }, ErrorReport(std::string("Can't use /NM pictures for ") + c.Step + "."));
    ReleaseLayers();
  }
}

}  // namespace
