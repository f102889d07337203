// The changed rectangle between two frames and the delay in hundredths.
#include "output/gif_animation_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/picture_buffer.h"

namespace {

struct Change {
  uint32_t X, Y;
};

TEST(ChangedRectangleTest, HoldsEveryChangedPixelAndNoMore) {
  struct Case {
    const char* Name;
    std::vector<Change> Changes;
    DrawnRectangle Want;
  };
  const Case cases[] = {
      {"none", {}, {-1, -1, -1, -1}},
      {"top left", {{0, 0}}, {0, 0, 0, 0}},
      {"bottom right", {{12, 4}}, {12, 4, 12, 4}},
      {"spread over rows", {{9, 1}, {3, 2}, {5, 3}}, {3, 1, 9, 3}},
      {"left and right ends of one row", {{0, 2}, {12, 2}}, {0, 2, 12, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PictureBuffer before, after;
    AllocPicture(before, 13, 5);
    AllocPicture(after, 13, 5);
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 13; ++x) before.Rows[y][x] = after.Rows[y][x] = static_cast<uint8_t>(x * 7 + y);
    for (const Change& change : c.Changes) after.Rows[change.Y][change.X] ^= 0x80;
    const DrawnRectangle box = ChangedRectangle(before, after, 13, 5);
    EXPECT_EQ(box.Left, c.Want.Left);
    EXPECT_EQ(box.Top, c.Want.Top);
    EXPECT_EQ(box.Right, c.Want.Right);
    EXPECT_EQ(box.Bottom, c.Want.Bottom);
    FreePicture(before);
    FreePicture(after);
  }
}

// With a palette per frame only the shown colours count: a new index for
// the same colour is no change, a new colour under the same index is one.
TEST(ChangedColourRectangleTest, ComparesShownColoursNotIndices) {
  PictureBuffer before, after;
  AllocPicture(before, 6, 3);
  AllocPicture(after, 6, 3);
  GifColours oldColours{}, newColours{};
  for (size_t i = 0; i < 256; ++i) {
    oldColours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7};
    // The new palette holds the same colours one entry further on, except
    // entry 41 (old colour 40), which shows a colour nothing had before.
    newColours[(i + 1) % 256] = oldColours[i];
  }
  newColours[41] = {1, 2, 3};
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 6; ++x) {
      before.Rows[y][x] = static_cast<uint8_t>(10 * y + x);
      after.Rows[y][x] = static_cast<uint8_t>(before.Rows[y][x] + 1);
    }
  }
  // Everything moved one index on: nothing is shown differently.
  DrawnRectangle box = ChangedColourRectangle(before, oldColours, after, newColours, 6, 3);
  EXPECT_EQ(box.Top, -1);
  // The pixel at (2, 1) keeps its index but not its colour; the one at (4, 2)
  // becomes index 41 (was 24): a colour the old frame did not show there.
  after.Rows[1][2] = before.Rows[1][2];
  after.Rows[2][4] = 41;
  box = ChangedColourRectangle(before, oldColours, after, newColours, 6, 3);
  EXPECT_EQ(box.Left, 2);
  EXPECT_EQ(box.Top, 1);
  EXPECT_EQ(box.Right, 4);
  EXPECT_EQ(box.Bottom, 2);
  FreePicture(before);
  FreePicture(after);
}

TEST(GifDelayTest, MillisecondsRoundToHundredths) {
  const uint16_t cases[][2] = {{0, 0}, {4, 0}, {5, 1}, {33, 3}, {125, 13}, {1000, 100}, {65535, 6554}};
  for (const auto& c : cases) EXPECT_EQ(GifDelay(c[0]), c[1]) << c[0] << " ms";
}

}  // namespace
