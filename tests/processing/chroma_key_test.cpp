// The chroma keys on a group picture: "/CK" with its tolerance, "/CI",
// "/CA", and "/CKF" taking the key from the picture.
#include "processing/chroma_key.h"

#include <gtest/gtest.h>

#include <vector>

#include "driver/input_list.h"
#include "processing/compose_test_support.h"

namespace {

// The four components differ, and the alpha is not 255, so a replacement written in the wrong
// channel order or without its alpha fails the comparison.
const Rgba kReplacement{1, 2, 3, 4};

// Sets the key colour and the replacement but switches no key on. Each test turns on the flag it
// needs, and the tolerance keeps its default unless the test sets it.
ChannelGroup KeyGroup(uint16_t red, uint16_t green, uint16_t blue) {
  ChannelGroup group;
  group.KeyRed = red;
  group.KeyGreen = green;
  group.KeyBlue = blue;
  // The replacement is held blue first, the byte order FillBuffer gives the pixels, so red and
  // blue change places here.
  group.KeyReplacement = {kReplacement.B, kReplacement.G, kReplacement.R, kReplacement.A};
  return group;
}

// The pixels as one row, keyed, read back.
std::vector<Rgba> Keyed(ChannelGroup& group, const std::vector<Rgba>& pixels) {
  TestPicture picture{static_cast<int32_t>(pixels.size()), 1, pixels, {}};
  PictureBuffer buffer;
  FillBuffer(buffer, picture);
  // The group goes in by reference: a key taken from the picture is written into it, and the
  // caller can read it afterwards.
  ApplyChromaKey(group, buffer, picture.Width, 1);
  std::vector<Rgba> result;
  for (int32_t x = 0; x < picture.Width; ++x) result.push_back(PixelAt(buffer, x, 0));
  FreePicture(buffer);
  return result;
}

TEST(ChromaKeyTest, ToleranceWidensTheKeyPerComponent) {
  struct Case {
    uint16_t Tolerance;
    Rgba Pixel;
    bool Keyed;
  };
  // With key (10, 20, 30), tolerance 1 accepts red 9 to 11, green 19 to 21 and blue 29 to 31. One
  // component out of range is enough to miss, as red 12 does. (15, 15, 35, 0) is exactly 5 off in
  // each colour and still matches, whatever its alpha.
  const Case cases[] = {
      {1, {10, 20, 30, 255}, true},  {1, {11, 19, 30, 255}, true}, {1, {9, 21, 31, 255}, true},
      {1, {12, 20, 30, 255}, false}, {1, {10, 20, 32, 255}, false}, {0, {10, 20, 30, 255}, true},
      {0, {11, 20, 30, 255}, false}, {5, {15, 15, 35, 0}, true},    {5, {16, 20, 30, 255}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tolerance " << c.Tolerance << " pixel " << c.Pixel);
    ChannelGroup group = KeyGroup(10, 20, 30);
    group.ChromaKey = true;
    group.ChromaTolerance = c.Tolerance;
    EXPECT_EQ(Keyed(group, {c.Pixel})[0], c.Keyed ? kReplacement : c.Pixel);
  }
}

TEST(ChromaKeyTest, InverseKeyReplacesWhatDoesNotMatch) {
  ChannelGroup group = KeyGroup(0, 0, 0);
  group.InverseKey = true;
  // Clear black differs from the first pixel only in alpha, so a kept black pixel and a replaced
  // one can be told apart.
  group.KeyReplacement = {0, 0, 0, 0};
  const std::vector<Rgba> pixels{{0, 0, 0, 255}, {1, 1, 1, 255}, {2, 0, 0, 255}, {0, 0, 200, 255}};
  // The tolerance is left at its default, and these results need it to be 1: (1, 1, 1) still
  // matches black and stays, while red 2 does not and is replaced.
  const std::vector<Rgba> expected{{0, 0, 0, 255}, {1, 1, 1, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  EXPECT_EQ(Keyed(group, pixels), expected);
}

TEST(ChromaKeyTest, AlphaKeyReplacesWhatIsNotOpaque) {
  ChannelGroup group = KeyGroup(0, 0, 0);
  group.AlphaKey = true;
  const std::vector<Rgba> pixels{{0, 0, 0, 255}, {50, 60, 70, 254}, {50, 60, 70, 0}, {50, 60, 70, 255}};
  // Alpha 254 is already replaced; only 255 counts as opaque. The first pixel equals the key
  // colour yet stays, because ChromaKey is off here.
  const std::vector<Rgba> expected{{0, 0, 0, 255}, kReplacement, kReplacement, {50, 60, 70, 255}};
  EXPECT_EQ(Keyed(group, pixels), expected);
}

TEST(ChromaKeyTest, KeyFromPictureIsTheTopLeftPixelAndStays) {
  ChannelGroup group = KeyGroup(0, 0, 0);
  group.ChromaKey = true;
  group.ChromaKeyFromPicture = true;
  const std::vector<Rgba> pixels{{90, 80, 70, 255}, {91, 80, 70, 255}, {0, 0, 0, 255}};
  // The second pixel is one off in red and falls within the default tolerance. The black pixel
  // stays, which shows that the key (0, 0, 0) given by KeyGroup was no longer in use.
  const std::vector<Rgba> expected{kReplacement, kReplacement, {0, 0, 0, 255}};
  EXPECT_EQ(Keyed(group, pixels), expected);
  EXPECT_EQ(group.KeyRed, 90);
  EXPECT_EQ(group.KeyGreen, 80);
  EXPECT_EQ(group.KeyBlue, 70);
}

}  // namespace
