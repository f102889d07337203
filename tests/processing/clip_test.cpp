// Cropping: the edge defaults, rectangles cut to the picture, and a
// rectangle that leaves nothing.
#include "processing/clip.h"

#include <gtest/gtest.h>

#include "driver/argument_test_support.h"
#include "processing/compose_test_support.h"

namespace {

TEST(ClipPictureTest, KeepsTheRectangleCutToThePicture) {
  struct Case {
    int16_t X, Y, W, H;
    int32_t Left, Top, Width, Height;  // expected, in the 6 x 4 picture
  };
  // W or H of -1 means up to the picture's edge. The far edge is reckoned from the uncut start: X
  // -3 with W 5 ends before column 2, so columns 0 and 1 remain and Width is 2, not 5.
  const Case cases[] = {
      {0, 0, -1, -1, 0, 0, 6, 4},   // nothing to do
      {2, 1, -1, -1, 2, 1, 4, 3},   // to the edges
      {1, 1, 2, 2, 1, 1, 2, 2},
      {4, 2, 10, 10, 4, 2, 2, 2},   // past the right and bottom edges
      {-3, -1, 5, -1, 0, 0, 2, 4},  // starting before the picture
      {0, 0, 6, 4, 0, 0, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << "," << c.W << "," << c.H);
    PictureBuffer buffer;
    FillBuffer(buffer, CoordinatePicture(6, 4));
    // ClipPicture takes these as the size before the cut and leaves the size after it in them.
    int32_t width = 6, height = 4;
    ClipPicture(buffer, width, height, c.X, c.Y, c.W, c.H);
    // The size checks must stop the test, as the pixel reads below use width and height as
    // positions in the buffer.
    ASSERT_EQ(width, c.Width);
    ASSERT_EQ(height, c.Height);
    EXPECT_EQ(buffer.BytesPerRow, static_cast<uint32_t>(4 * c.Width));
    EXPECT_EQ(buffer.RowCount, static_cast<uint32_t>(c.Height));
    // CoordinatePicture stores a pixel's column in red and its row in green, so the first and last
    // pixels tell which source rectangle was kept.
    EXPECT_EQ(PixelAt(buffer, 0, 0), (Rgba{static_cast<uint8_t>(c.Left), static_cast<uint8_t>(c.Top), 0, 255}));
    EXPECT_EQ(PixelAt(buffer, width - 1, height - 1),
              (Rgba{static_cast<uint8_t>(c.Left + c.Width - 1), static_cast<uint8_t>(c.Top + c.Height - 1), 0, 255}));
    FreePicture(buffer);
  }
}

TEST(ClipPictureTest, ColourMappedPicturesKeepOneBytePerPixel) {
  PictureBuffer buffer;
  AllocPicture(buffer, 5, 2);
  // Only row 1 gets values. After the cut at (3, 1) it is row 0 and starts with 10 + 3 = 13.
  for (uint8_t x = 0; x < 5; ++x) buffer.Rows[1][x] = static_cast<uint8_t>(10 + x);
  int32_t width = 5, height = 2;
  // The call names no pixel size. Here a row has 5 bytes for a width of 5, against 24 bytes for 6
  // in the true-colour test, and the cut must leave 2 bytes, not 8.
  ClipPicture(buffer, width, height, 3, 1, -1, -1);
  ASSERT_EQ(buffer.BytesPerRow, 2u);
  EXPECT_EQ(buffer.Rows[0][0], 13);
  EXPECT_EQ(buffer.Rows[0][1], 14);
  FreePicture(buffer);
}

TEST(ClipPictureTest, RectangleLeavingNothingEndsTheRun) {
  struct Case {
    int16_t X, Y, W, H;
  };
  // In turn: a start just past the right edge, one just past the bottom edge, a rectangle ending
  // at column -2 before the picture, a width of 0, and a negative height other than the -1 that
  // means up to the edge.
  const Case cases[] = {{6, 0, -1, -1}, {0, 4, 2, 2}, {-5, 0, 3, -1}, {1, 1, 0, 2}, {1, 1, 2, -3}};
  for (const Case& c : cases) {
    ExpectRunEndsWith(
        [&] {
          PictureBuffer buffer;
          FillBuffer(buffer, CoordinatePicture(6, 4));
          int32_t width = 6, height = 4;
          ClipPicture(buffer, width, height, c.X, c.Y, c.W, c.H);
        },
        ErrorReport("The clip area leaves nothing of the picture."));
  }
}

}  // namespace
