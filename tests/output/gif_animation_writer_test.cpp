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

TEST(GifDelayTest, MillisecondsRoundToHundredths) {
  const uint16_t cases[][2] = {{0, 0}, {4, 0}, {5, 1}, {33, 3}, {125, 13}, {1000, 100}, {65535, 6554}};
  for (const auto& c : cases) EXPECT_EQ(GifDelay(c[0]), c[1]) << c[0] << " ms";
}

}  // namespace
