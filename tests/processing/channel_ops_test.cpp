// Work on single channels: inversion, gamma, grey from one channel, and the
// channel groups that feed one channel of the layer picture.
#include "processing/channel_ops.h"

#include <gtest/gtest.h>

#include <vector>

#include "colour/map_frame.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "processing/compose_test_support.h"

namespace {

// PixelAt reads four bytes per pixel, so this works on true-colour buffers only, and width must
// not exceed the buffer's own. Without y it reads the top row.
std::vector<Rgba> Row(const PictureBuffer& buffer, int32_t width, int32_t y = 0) {
  std::vector<Rgba> row;
  for (int32_t x = 0; x < width; ++x) row.push_back(PixelAt(buffer, x, y));
  return row;
}

TEST(ChannelOpsTest, InversionFlipsTheFlaggedChannels) {
  struct Case {
    bool Red, Green, Blue, Alpha;
    Rgba Expected;
  };
  const Case cases[] = {
      {true, true, true, false, {245, 235, 225, 40}},  // "/INV"
      {false, false, false, true, {10, 20, 30, 215}},  // "/INVA"
      {false, true, false, false, {10, 235, 30, 40}},  // "/INVG"
  };
  for (const Case& c : cases) {
    ChannelGroup group;
    group.InvertRed = c.Red;
    group.InvertGreen = c.Green;
    group.InvertBlue = c.Blue;
    group.InvertAlpha = c.Alpha;
    PictureBuffer buffer;
    FillBuffer(buffer, SolidPicture(2, 1, Rgba{10, 20, 30, 40}));
    // A flagged channel becomes 255 minus its value: red 10 gives 245, alpha 40 gives 215.
    // Channels without a flag must come back unchanged, which is why the four start values differ.
    InvertChannels(group, buffer, PictureShape{2, 1, false});
    EXPECT_EQ(Row(buffer, 2), (std::vector<Rgba>(2, c.Expected)));
    FreePicture(buffer);
  }
}

TEST(ChannelOpsTest, InversionOfAColourMappedPictureInvertsItsIndices) {
  ChannelGroup group;
  // The red flag alone is enough here. A colour-mapped pixel is one index byte with no separate
  // channels, so the whole byte is inverted: 7 becomes 248.
  group.InvertRed = true;
  PictureBuffer buffer;
  AllocPicture(buffer, 3, 1);
  buffer.Rows[0][0] = 0;
  buffer.Rows[0][1] = 7;
  buffer.Rows[0][2] = 255;
  InvertChannels(group, buffer, PictureShape{3, 1, true});
  EXPECT_EQ(std::vector<uint8_t>(buffer.Rows[0], buffer.Rows[0] + 3), (std::vector<uint8_t>{255, 248, 0}));
  FreePicture(buffer);
}

TEST(ChannelOpsTest, GammaMapsEveryByteAlphaIncluded) {
  std::array<uint8_t, 256> table{};
  // The table is made up so that a lookup is easy to trace: 10 gives 10 / 2 + 1 = 6, 20 gives 11,
  // 30 gives 16 and alpha 255 gives 128. An alpha left at 255 would show that the fourth byte was
  // skipped.
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v / 2 + 1);
  PictureBuffer buffer;
  FillBuffer(buffer, SolidPicture(2, 2, Rgba{10, 20, 30, 255}));
  ApplyGamma(table, buffer, PictureShape{2, 2, false});
  // Reading row 1 instead of row 0 proves that the mapping goes past the first row.
  EXPECT_EQ(Row(buffer, 2, 1), (std::vector<Rgba>(2, Rgba{6, 11, 16, 128})));
  FreePicture(buffer);
}

TEST(ChannelOpsTest, GreyFromChannelCopiesOneChannelIntoTheColours) {
  struct Case {
    ChannelCode Channel;
    Rgba Expected;
  };
  // Copying a colour channel keeps alpha at 40. Copying alpha moves 40 into the three colours and
  // sets alpha itself to 255, so the grey stays visible.
  const Case cases[] = {
      {ChannelCode::Red, {10, 10, 10, 40}},
      {ChannelCode::Green, {20, 20, 20, 40}},
      {ChannelCode::Blue, {30, 30, 30, 40}},
      {ChannelCode::Alpha, {40, 40, 40, 255}},
  };
  for (const Case& c : cases) {
    PictureBuffer buffer;
    FillBuffer(buffer, SolidPicture(1, 1, Rgba{10, 20, 30, 40}));
    ApplyGreyFromChannel(c.Channel, buffer, 1);
    EXPECT_EQ(PixelAt(buffer, 0, 0), c.Expected);
    FreePicture(buffer);
  }
}

class ChannelGroupTest : public ComposeTest {};

// Grey of (100, 50, 200) by the weights 0.30, 0.59, 0.11 as 32-bit float
// products: 30 + 29 (50 x 0.59f is 29.499998) + 22.
constexpr uint8_t kGrey = 81;

TEST_F(ChannelGroupTest, OnlyGroupWithAChannelHoldsTheGreyThereAndZeroElsewhere) {
  // The pixels changed below lie in the top row, at columns 1 and 2; column 3 keeps the solid
  // colour to show that the effect is per pixel.
  TestPicture picture = SolidPicture(4, 2, Rgba{100, 50, 200, 255});
  picture.Pixels[1] = Rgba{100, 50, 200, 128};  // weighted by alpha: 81 x 128 / 255
  picture.Pixels[2] = Rgba{100, 50, 200, 0};
  AddPicture("P.TGA", picture);
  Settle({"/CHR", "P.TGA", "/FT", "/B32"});
  Compose(0);
  // 81 x 128 / 255 is 40.66 and is expected as 41, so this step rounds. Alpha is 0 even where the
  // grey is set, because the picture fills the frame and is not flattened.
  EXPECT_EQ(Row(Composition.Frame, 4), (std::vector<Rgba>{{kGrey, 0, 0, 0}, {41, 0, 0, 0}, {0, 0, 0, 0}, {kGrey, 0, 0, 0}}));
}

TEST_F(ChannelGroupTest, OnlyGroupPlacedInsideTheFrameFlattensToBlack) {
  AddPicture("P.TGA", SolidPicture(2, 2, Rgba{100, 50, 200, 255}));
  // "/R4,2" makes the frame wider than the 2 x 2 picture and "/LL" puts the picture at the left,
  // so columns 2 and 3 stay undrawn.
  Settle({"/CHR", "P.TGA", "/FT", "/B32", "/R4,2", "/LL"});
  Compose(0);
  // Red holds the grey, alpha is 0: the drawn pixels become opaque black.
  EXPECT_EQ(Row(Composition.Frame, 4), (std::vector<Rgba>{{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST_F(ChannelGroupTest, LaterGroupsFeedTheirChannelWhereThePicturesOverlap) {
  AddPicture("BASE.TGA", SolidPicture(3, 2, Rgba{1, 2, 3, 255}));
  AddPicture("WIDE.TGA", SolidPicture(5, 1, Rgba{100, 50, 200, 255}));
  AddPicture("SMALL.TGA", SolidPicture(1, 1, Rgba{255, 255, 255, 255}));
  Settle({"BASE.TGA", "/CHG", "WIDE.TGA", "/CHB", "SMALL.TGA", "/CH", "WIDE.TGA", "/FT", "/B32"});
  Compose(0);
  // SMALL covers column 0 alone. Its white gives blue 254, not 255, because the weighted parts are
  // cut one by one: 76 + 150 + 28. WIDE is cut from five columns to the three of BASE. The last
  // group, "/CH", leaves no trace in the expected pixels.
  EXPECT_EQ(Row(Composition.Frame, 3, 0), (std::vector<Rgba>{{1, kGrey, 254, 255}, {1, kGrey, 3, 255}, {1, kGrey, 3, 255}}));
  // WIDE and SMALL are one row high, so the second row keeps the BASE colours.
  EXPECT_EQ(Row(Composition.Frame, 3, 1), (std::vector<Rgba>(3, Rgba{1, 2, 3, 255})));
}

TEST_F(ChannelGroupTest, GroupOptionsReachThePicture) {
  struct Case {
    std::vector<std::string> Options;
    Rgba Expected;
  };
  // The key in "/CK10,20,30" equals the picture's colour, so the pixel takes the "/CC" value,
  // alpha included. "/CI0,0,0" works the other way round: the pixel differs from the key and is
  // cleared. For "/GA2", 10 gives 255 x 0.198 = 50.5, cut to 50.
  const Case cases[] = {
      {{"/INV"}, {245, 235, 225, 255}},
      {{"/RED"}, {10, 10, 10, 255}},
      {{"/CK10,20,30", "/CC1,2,3,4"}, {1, 2, 3, 4}},
      {{"/CI0,0,0"}, {0, 0, 0, 0}},
      {{"/GA2"}, {50, 71, 87, 255}},  // 255 x (v / 255)^(1/2), truncated
  };
  AddPicture("P.TGA", SolidPicture(2, 2, Rgba{10, 20, 30, 255}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options[0]);
    std::vector<std::string> arguments{"P.TGA", "/FT", "/B32"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    Settle(arguments);
    Compose(0);
    EXPECT_EQ(At(1, 1), c.Expected);
    // Frame and layers are given back before the next case settles new arguments; TearDown frees
    // only what the last case leaves.
    FreePicture(Composition.Frame);
    ReleaseLayers();
  }
}

}  // namespace
