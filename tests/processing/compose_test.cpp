// Whole frames: layers placed, cut at the frame's edges, flattened and
// blended; the drawn rectangle; pictures kept colour-mapped by "/NM".
#include "processing/compose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/input_list.h"
#include "core/job_settings.h"
#include "input/reader_state.h"
#include "processing/compose_test_support.h"

namespace {

const Rgba kWhite{255, 255, 255, 255};

// Right and Bottom are inclusive: a fully drawn 4 x 4 frame is {0, 0, 3, 3}. Four times -1 stands
// for nothing drawn.
struct Rect {
  int32_t Left, Top, Right, Bottom;
  bool operator==(const Rect&) const = default;
};

class ComposeFrameTest : public ComposeTest {
 protected:
  // Copies the composition's rectangle into a Rect, which has the equality that the expectations
  // need.
  Rect Drawn() const {
    const DrawnRectangle& drawn = Composition.Drawn;
    return Rect{drawn.Left, drawn.Top, drawn.Right, drawn.Bottom};
  }
};

TEST_F(ComposeFrameTest, HalfTransparentBlackOverWhiteGives127) {
  AddPicture("BACK.TGA", SolidPicture(4, 4, kWhite));
  AddPicture("TOP.TGA", SolidPicture(2, 2, Rgba{0, 0, 0, 128}));
  Settle({"BACK.TGA", "/L", "TOP.TGA", "/FT", "/B32"});
  Compose(0);
  EXPECT_EQ(At(0, 0), kWhite);
  // Alpha 128 leaves 127 / 255 of the white below: 255 x 127 / 255 = 127. The result stays opaque
  // because the background is.
  EXPECT_EQ(At(1, 1), (Rgba{127, 127, 127, 255}));  // centred: columns and rows 1 and 2
  EXPECT_EQ(At(2, 2), (Rgba{127, 127, 127, 255}));
  EXPECT_EQ(At(3, 2), kWhite);
  // The rectangle covers both layers, so the small top layer does not shrink it.
  EXPECT_EQ(Drawn(), (Rect{0, 0, 3, 3}));
}

TEST_F(ComposeFrameTest, LaterLayerPixelsReplaceOrKeepByAlpha) {
  TestPicture top = SolidPicture(3, 1, Rgba{10, 20, 30, 255});
  top.Pixels[1] = Rgba{10, 20, 30, 0};
  top.Pixels[2] = Rgba{200, 0, 100, 51};  // a = 0.2
  AddPicture("BACK.TGA", SolidPicture(3, 1, Rgba{100, 100, 100, 255}));
  AddPicture("TOP.TGA", top);
  Settle({"BACK.TGA", "/L", "TOP.TGA", "/FT", "/B32"});
  Compose(0);
  EXPECT_EQ(At(0, 0), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(At(1, 0), (Rgba{100, 100, 100, 255}));
  // With a = 0.2 red is 200 x 0.2 + 100 x 0.8 = 120, green 0 + 80 = 80 and blue 20 + 80 = 100.
  EXPECT_EQ(At(2, 0), (Rgba{120, 80, 100, 255}));
}

TEST_F(ComposeFrameTest, LayerIsCutAtTheFrameEdgesAndDrawnRectFollows) {
  struct Case {
    const char* Location;
    Rect Expected;
    int32_t FirstColumn;  // layer column shown at the left of the drawn part
  };
  // The picture is 20 x 2 and the frame 16 x 4. At -10 the layer's columns 10 to 19 land on 0 to
  // 9. At 10,2 columns 0 to 5 fit before the right edge. At -2,-1 the layer's first row is lost
  // and columns 2 to 17 fill the width.
  const Case cases[] = {
      {"/LOC-10,0", {0, 0, 9, 1}, 10},
      {"/LOC10,2", {10, 2, 15, 3}, 0},
      {"/LOC-2,-1", {0, 0, 15, 0}, 2},
  };
  AddPicture("P.TGA", CoordinatePicture(20, 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Location);
    Settle({"P.TGA", c.Location, "/LL", "/LT", "/R16,4", "/FT", "/B32"});
    Compose(0);
    ASSERT_EQ(Drawn(), c.Expected);
    const Rgba first = At(c.Expected.Left, c.Expected.Top);
    // CoordinatePicture stores the column in red, so red tells which layer column reached this
    // place.
    EXPECT_EQ(first.R, c.FirstColumn);
    EXPECT_EQ(first.A, 255);
    // Only the case placed at row 2 has free rows above it, and those must stay transparent black.
    if (c.Expected.Top > 0) {
      EXPECT_EQ(At(c.Expected.Left, 0), (Rgba{0, 0, 0, 0}));
    }
    FreePicture(Composition.Frame);
    ReleaseLayers();
  }
}

TEST_F(ComposeFrameTest, LayerOutsideTheFrameDrawsNothing) {
  AddPicture("P.TGA", SolidPicture(4, 4, kWhite));
  Settle({"P.TGA", "/LOC100,0", "/R8,4", "/FT", "/B32"});
  Compose(0);
  // Column 100 lies beyond the frame's width of 8. A frame of the requested size is still made,
  // cleared to zero.
  EXPECT_EQ(Drawn(), (Rect{-1, -1, -1, -1}));
  EXPECT_EQ(At(7, 3), (Rgba{0, 0, 0, 0}));
}

TEST_F(ComposeFrameTest, FirstLayerFlattensUnlessItFillsTheFrame) {
  AddPicture("P.TGA", SolidPicture(2, 2, Rgba{200, 100, 50, 128}));
  Settle({"P.TGA", "/FT", "/B32"});
  Compose(0);
  // The picture sets the frame size here and fills it, so colour and alpha 128 pass through
  // unblended.
  EXPECT_EQ(At(1, 1), (Rgba{200, 100, 50, 128}));
  FreePicture(Composition.Frame);
  ReleaseLayers();

  Settle({"P.TGA", "/R4,2", "/FT", "/B32"});
  Compose(0);
  // The 2 x 2 picture is centred in four columns and starts at (4 - 2) / 2 = 1. Red becomes 200 x
  // 128 / 255 = 100 and the pixel turns opaque.
  EXPECT_EQ(At(1, 0), (Rgba{100, 50, 25, 255}));  // colour x 128 / 255
  EXPECT_EQ(At(0, 0), (Rgba{0, 0, 0, 0}));        // not drawn
  EXPECT_EQ(Drawn(), (Rect{1, 0, 2, 1}));
}

TEST_F(ComposeFrameTest, PlacementKeysMoveTheLayerOverTheRun) {
  for (int i = 0; i < 4; ++i) AddPicture("P" + std::to_string(i) + ".TGA", SolidPicture(2, 1, kWhite));
  // The third number of "/LOC" is a position in the run in percent. Four frames stand at 0, 25, 50
  // and 75 percent.
  Settle({"P*.TGA", "/LOC0,0,0", "/LOC4,0,50", "/LL", "/LT", "/R8,1", "/FT", "/B32"});
  std::vector<int32_t> lefts;
  for (uint32_t frame = 0; frame < 4; ++frame) {
    Compose(frame);
    lefts.push_back(Composition.Drawn.Left);
    FreePicture(Composition.Frame);
  }
  // Left goes from 0 to 4 by the half, so frame 1 is at 2. Frame 3 is halfway back towards the
  // first key, again at 2.
  EXPECT_EQ(lefts, (std::vector<int32_t>{0, 2, 4, 2}));
}

TEST_F(ComposeFrameTest, ColourMappedPicturesExpandThroughTheirPalette) {
  // Palette entries hold blue first, so this entry must come out as Rgba{10, 20, 30, 255}.
  readers_.Palette[7] = {30, 20, 10, 255};  // blue, green, red, alpha
  AddPicture("P.TGA", IndexedPicture(2, 2, 7));
  Settle({"P.TGA", "/FT", "/B32"});
  EXPECT_FALSE(Compose(0).ColourMapped);
  EXPECT_EQ(At(1, 1), (Rgba{10, 20, 30, 255}));
}

TEST_F(ComposeFrameTest, KeptColourMappedPictureIsClippedInvertedAndPlaced) {
  AddPicture("P.TGA", IndexedPicture(4, 2, 7));
  // "/CL1,0,2,2" leaves two of the four columns, "/INV" turns index 7 into 248, and "/LL" puts
  // them at the left of a four-column frame.
  Settle({"P.TGA", "/NM", "/CL1,0,2,2", "/INV", "/R4,2", "/LL"});
  const ComposedFrame frame = Compose(0);
  EXPECT_TRUE(frame.ColourMapped);
  // This compares addresses: the frame must point to the very palette that Compose passed in, not
  // to a copy.
  EXPECT_EQ(frame.Colours, &readers_.Palette);  // what the indices stand for
  ASSERT_EQ(Composition.Frame.BytesPerRow, 4u);
  // The two padding columns are 0, not 255, so inversion must not touch the area around the
  // picture.
  EXPECT_EQ(std::vector<uint8_t>(Composition.Frame.Rows[1], Composition.Frame.Rows[1] + 4), (std::vector<uint8_t>{248, 248, 0, 0}));
}

TEST_F(ComposeFrameTest, KeptColourMappedPicturesCannotBeMixed) {
  struct Case {
    std::vector<std::string> Arguments;
    const char* Step;
  };
  // Step is the part of the error message that names the operation, so a case fails if the run
  // ends for another reason.
  const Case cases[] = {
      {{"P*.TGA", "/A2"}, "averaging"},
      {{"P0.TGA", "/CK1,2,3"}, "chroma keys"},
      {{"P0.TGA", "/RED"}, "a grey channel"},
      {{"/CHG", "P0.TGA"}, "channel groups"},
      {{"P0.TGA", "/L", "P1.TGA"}, "a second layer"},
  };
  AddPicture("P0.TGA", IndexedPicture(2, 2, 7));
  AddPicture("P1.TGA", IndexedPicture(2, 2, 8));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step);
    std::vector<std::string> arguments = c.Arguments;
    arguments.push_back("/NM");
    Settle(arguments);
    ExpectRunEndsWith([&] { Compose(0); }, ErrorReport(std::string("Can't use /NM pictures for ") + c.Step + "."));
    ReleaseLayers();
  }
}

TEST_F(ComposeFrameTest, GroupsAndLayersWithoutPicturesAreSkipped) {
  AddPicture("A.TGA", SolidPicture(2, 2, kWhite));
  AddPicture("B.TGA", SolidPicture(2, 2, Rgba{1, 2, 3, 255}));
  AddPicture("C.TGA", SolidPicture(2, 2, Rgba{9, 9, 9, 255}));
  // /K3 leaves group 1 with no picture (1 / 3 rounds to 0).
  Settle({"A.TGA", "/CHR", "/K3", "C.TGA", "/FT", "/B32"});
  // Checks the premise first: without an empty group the pixel test below would prove nothing. Had
  // C.TGA fed red, its dark grey would have replaced the 255.
  ASSERT_EQ(Layers[0].Groups[1].PictureCount, 0u);
  Compose(0);
  EXPECT_EQ(At(0, 0), kWhite);
  FreePicture(Composition.Frame);
  ReleaseLayers();

  // A ping-pong layer of one picture has no frames: the next layer is the background.
  Settle({"A.TGA", "/P", "/L", "B.TGA", "/FT", "/B32"});
  ASSERT_EQ(Layers[0].FrameCount, 0u);
  Compose(0);
  EXPECT_EQ(At(1, 1), (Rgba{1, 2, 3, 255}));
}

TEST_F(ComposeFrameTest, TranscriptShowsTheCompositionSteps) {
  AddPicture("P0.TGA", SolidPicture(4, 4, kWhite));
  AddPicture("P1.TGA", SolidPicture(4, 4, kWhite));
  AddPicture("TOP.TGA", SolidPicture(2, 2, kWhite));
  // "/A2" merges P0 and P1 into one frame, hence "1 of 1". The averaging line is followed by one
  // line for each of the two layers.
  Settle({"P*.TGA", "/A2", "/L", "TOP.TGA", "/FT", "/B32"});
  EXPECT_EQ(ComposeTranscript(),
            " (1 of 1) Averaging, 100%\n"
            "          Building composition, 100%\n"
            "          Adding to composition, 100%\n");
}

}  // namespace
