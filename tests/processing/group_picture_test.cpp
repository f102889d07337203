// Which pictures a frame of a channel group takes and how they are averaged:
// "/A" with weights, "/T" wrapping round, "/X" blends, alpha and odd weights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/input_list.h"
#include "core/job_settings.h"
#include "processing/compose.h"
#include "processing/compose_test_support.h"

namespace {

using Names = std::vector<std::string>;

// The pictures are opaque and differ only in red, so alpha weighting cancels out and a frame's red
// shows the picture weights directly. Values must lie in 0 to 255, as they are cast to a byte.
class GroupPictureTest : public ComposeTest {
 protected:
  // Pictures P0, P1, ... of 4 x 3 pixels whose red is the given value.
  void AddReds(const std::vector<int>& reds) {
    // Up to ten pictures get one-digit numbers, which keeps the order of the names equal to the
    // order of adding.
    for (size_t i = 0; i < reds.size(); ++i)
      AddPicture("P" + std::to_string(i) + ".TGA", SolidPicture(4, 3, Rgba{static_cast<uint8_t>(reds[i]), 0, 0, 255}));
  }
};

TEST_F(GroupPictureTest, AverageWeighsByFirstWeightAndIncrement) {
  AddReds({0, 60, 120, 30, 90, 150});
  Settle({"P*.TGA", "/A3", "/WI1", "/FT", "/B32"});
  Compose(0);
  EXPECT_EQ(Loaded(), (Names{"P0.TGA", "P1.TGA", "P2.TGA"}));
  EXPECT_EQ(At(3, 2), (Rgba{80, 0, 0, 255}));  // (0 x 1 + 60 x 2 + 120 x 3) / 6
  Compose(1);
  EXPECT_EQ(Loaded(), (Names{"P3.TGA", "P4.TGA", "P5.TGA"}));
  // Groups do not overlap, so frame 1 starts at the fourth picture and its weights start again at
  // 1: (30 x 1 + 90 x 2 + 150 x 3) / 6.
  EXPECT_EQ(At(0, 0), (Rgba{110, 0, 0, 255}));
}

TEST_F(GroupPictureTest, TrailWrapsRoundToTheFirstPictures) {
  AddReds({0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
  Settle({"P*.TGA", "/T3", "/FT", "/B32"});
  // The wrap gives every picture a full trail of three, so ten pictures make ten frames rather
  // than eight.
  EXPECT_EQ(JobSettings.OutputFrameCount, 10);
  Compose(9);
  EXPECT_EQ(Loaded(), (Names{"P9.TGA", "P0.TGA", "P1.TGA"}));
  EXPECT_EQ(At(1, 1), (Rgba{33, 0, 0, 255}));  // 100 / 3
}

TEST_F(GroupPictureTest, InsertBlendsNeighboursByPhase) {
  struct Case {
    const char* Option;
    uint32_t Frame;
    Names Pictures;
    uint8_t Red;
  };
  // With n blends between neighbours (1 for a plain "/X"), frame f starts from picture f / (n + 1)
  // at phase f % (n + 1). "/X3" frame 3 is picture 0 at phase 3, weights 25 and 75. At phase 0 the
  // neighbour would weigh nothing and is not loaded.
  const Case cases[] = {
      {"/X", 0, {"P0.TGA"}, 0},
      {"/X", 1, {"P0.TGA", "P1.TGA"}, 50},
      {"/X", 2, {"P1.TGA"}, 100},
      {"/X", 3, {"P1.TGA", "P2.TGA"}, 150},
      {"/X", 5, {"P2.TGA", "P0.TGA"}, 100},  // the last blend wraps to the first picture
      {"/X3", 1, {"P0.TGA", "P1.TGA"}, 25},  // weights 75 and 25
      {"/X3", 3, {"P0.TGA", "P1.TGA"}, 75},
      {"/X3", 4, {"P1.TGA"}, 100},
  };
  AddReds({0, 100, 200});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Option) + " frame " + std::to_string(c.Frame));
    Settle({"P*.TGA", c.Option, "/FT", "/B32"});
    Compose(c.Frame);
    EXPECT_EQ(Loaded(), c.Pictures);
    EXPECT_EQ(At(0, 0), (Rgba{c.Red, 0, 0, 255}));
    // Composition outlives the case, so its frame and layers are released before the next Settle.
    FreePicture(Composition.Frame);
    ReleaseLayers();
  }
}

// Each pair joins an opaque picture with a black one of lower alpha. A plain mean would darken
// frame 0 to red 100 and green 20.
TEST_F(GroupPictureTest, ColoursWeighByAlphaAndAlphaIsItsMean) {
  AddPicture("P0.TGA", SolidPicture(4, 3, Rgba{200, 40, 0, 255}));
  AddPicture("P1.TGA", SolidPicture(4, 3, Rgba{0, 0, 0, 0}));
  AddPicture("P2.TGA", SolidPicture(4, 3, Rgba{100, 0, 0, 255}));
  AddPicture("P3.TGA", SolidPicture(4, 3, Rgba{0, 0, 0, 85}));
  Settle({"P*.TGA", "/A2", "/FT", "/B32"});
  Compose(0);
  // The transparent picture adds nothing to the colour; alpha 127.5 rounds to the even 128.
  EXPECT_EQ(At(0, 0), (Rgba{200, 40, 0, 128}));
  Compose(1);
  // Colours weigh 1 and 1/3: red 100 / (4/3) = 75; alpha (255 + 85) / 2.
  EXPECT_EQ(At(0, 0), (Rgba{75, 0, 0, 170}));
}

TEST_F(GroupPictureTest, WeightsSummingToZeroOrLessGiveTransparentBlack) {
  struct Case {
    const char* FirstWeight;
    const char* Increment;
    Rgba Expected;
  };
  // The second picture weighs the first weight plus the increment, so the sums are -2, 0, 0 and 4.
  // The first three leave nothing to divide by, and alpha becomes 0 although both pictures are
  // opaque.
  const Case cases[] = {
      {"/WF-1", "/WI0", Rgba{0, 0, 0, 0}},
      {"/WF1", "/WI-2", Rgba{0, 0, 0, 0}},  // 1 and -1
      {"/WF0", "/WI0", Rgba{0, 0, 0, 0}},
      {"/WF3", "/WI-2", Rgba{75, 0, 0, 255}},  // 3 and 1: 300 / 4
  };
  AddReds({100, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.FirstWeight) + " " + c.Increment);
    Settle({"P*.TGA", "/A2", c.FirstWeight, c.Increment, "/FT", "/B32"});
    Compose(0);
    EXPECT_EQ(At(0, 0), c.Expected);
    FreePicture(Composition.Frame);
    ReleaseLayers();
  }
}

TEST_F(GroupPictureTest, EveryAveragedPictureIsClipped) {
  AddPicture("P0.TGA", CoordinatePicture(5, 4, 0));
  AddPicture("P1.TGA", CoordinatePicture(5, 4, 100));
  Settle({"P*.TGA", "/A2", "/CL1,2,3,1", "/FT", "/B32"});
  ASSERT_EQ(JobSettings.OutputWidth, 3);
  ASSERT_EQ(JobSettings.OutputHeight, 1);
  Compose(0);
  // The clip starts at column 1, row 2, which red and green show. Both pictures share these
  // coordinates, so leaving either one unclipped would shift the mean; blue is (0 + 100) / 2.
  EXPECT_EQ(At(0, 0), (Rgba{1, 2, 50, 255}));
  EXPECT_EQ(At(2, 0), (Rgba{3, 2, 50, 255}));
}

TEST_F(GroupPictureTest, AveragedPicturesMustHaveOneSize) {
  AddPicture("P0.TGA", SolidPicture(4, 3, Rgba{}));
  AddPicture("P1.TGA", SolidPicture(4, 4, Rgba{}));
  Settle({"P*.TGA", "/A2", "/FT", "/B32"});
  // Settle accepts the pair; the differing heights end the run only when the frame is composed.
  ExpectRunEndsWith([&] { Compose(0); }, ErrorReport("Pictures to be averaged must have the same dimensions."));
}

TEST_F(GroupPictureTest, PingPongRunsBackWithoutRepeatingTheEnds) {
  AddReds({0, 10, 20, 30});
  Settle({"P*.TGA", "/P", "/FT", "/B32"});
  // Four pictures out and the two inner ones back: 2 x 4 - 2.
  ASSERT_EQ(JobSettings.OutputFrameCount, 6);
  std::vector<uint8_t> reds;
  for (uint32_t frame = 0; frame < 6; ++frame) {
    Compose(frame);
    reds.push_back(At(0, 0).R);
    // Only the frame is freed here, as all six frames use the layers of the one Settle.
    FreePicture(Composition.Frame);
  }
  EXPECT_EQ(reds, (std::vector<uint8_t>{0, 10, 20, 30, 20, 10}));
}

}  // namespace
