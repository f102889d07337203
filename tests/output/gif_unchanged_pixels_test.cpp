// Which pixels of a frame's rectangle become transparent, and through which index.
#include "output/gif_unchanged_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One row: a letter is an index ('a' = 0), every index its own colour.
struct RowCase {
  const char* Name;
  const char* Before;
  const char* After;
  const char* Want;  // '*' where the transparent index goes
};

TEST(ClearUnchangedRunsTest, LongRunsAndBusyShortRunsBecomeTransparent) {
  const RowCase cases[] = {
      {"nothing unchanged", "abcdefgh", "bcdefgha", "bcdefgha"},
      {"lone unchanged pixels stay", "abcdefgh", "bbdcfegi", "bbdcfegi"},
      {"short runs of one index stay", "aaaaabbb", "aaaaxyzb", "aaaaxyzb"},
      {"run of twelve becomes transparent", "aaaaaaaaaaaaz", "aaaaaaaaaaaay", "************y"},
      {"short busy run becomes transparent", "abcazzzz", "abcayyyy", "****yyyy"},
  };
  GifColours colours{};
  for (size_t i = 0; i < 256; ++i) colours[i] = {static_cast<uint8_t>(i), 0, 0};
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto width = static_cast<uint32_t>(std::string(c.Before).size());
    PictureBuffer before, after;
    AllocPicture(before, width, 1);
    AllocPicture(after, width, 1);
    for (uint32_t x = 0; x < width; ++x) {
      before.Rows[0][x] = static_cast<uint8_t>(c.Before[x] - 'a');
      after.Rows[0][x] = static_cast<uint8_t>(c.After[x] - 'a');
    }
    std::vector<uint8_t> pixels;
    const DrawnRectangle box{0, 0, static_cast<int32_t>(width) - 1, 0};
    const size_t cleared = ClearUnchangedRuns(before, colours, after, colours, box, 200, pixels);
    std::string got;
    for (uint8_t p : pixels) got += p == 200 ? '*' : static_cast<char>('a' + p);
    EXPECT_EQ(got, c.Want);
    EXPECT_EQ(cleared, static_cast<size_t>(std::count(got.begin(), got.end(), '*')));
    FreePicture(before);
    FreePicture(after);
  }
}

// With palettes of their own two frames compare by shown colour: an entry
// moved to another index is unchanged, a new colour under an old index is not.
TEST(ClearUnchangedRunsTest, ShownColoursCountNotIndices) {
  GifColours old{}, moved{};
  for (size_t i = 0; i < 256; ++i) {
    old[i] = {static_cast<uint8_t>(i), 9, 9};
    moved[(i + 1) % 256] = old[i];
  }
  moved[3] = {1, 2, 3};  // old colour 2 is gone
  PictureBuffer before, after;
  AllocPicture(before, 14, 1);
  AllocPicture(after, 14, 1);
  for (uint32_t x = 0; x < 14; ++x) {
    before.Rows[0][x] = static_cast<uint8_t>(x * 5 + 10);
    after.Rows[0][x] = static_cast<uint8_t>(x * 5 + 11);
  }
  before.Rows[0][13] = 2;
  after.Rows[0][13] = 3;
  std::vector<uint8_t> pixels;
  ASSERT_EQ(ClearUnchangedRuns(before, old, after, moved, {0, 0, 13, 0}, 255, pixels), 13u);
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 13), std::vector<uint8_t>(13, 255));
  EXPECT_EQ(pixels[13], 3);
  FreePicture(before);
  FreePicture(after);
}

TEST(FreeIndexInBoxTest, HighestIndexTheBoxDoesNotHold) {
  PictureBuffer frame;
  AllocPicture(frame, 16, 17);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) frame.Rows[y][x] = static_cast<uint8_t>(16 * y + x);
  frame.Rows[16][0] = 255;  // below the box
  EXPECT_EQ(FreeIndexInBox(frame, {0, 0, 15, 15}), -1);
  EXPECT_EQ(FreeIndexInBox(frame, {0, 0, 15, 14}), 255);
  EXPECT_EQ(FreeIndexInBox(frame, {0, 14, 15, 16}), 223);
  FreePicture(frame);
}

}  // namespace
