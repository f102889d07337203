// The two scalers: the fast scaler's 16.16 steps and the pixels they pick;
// the smooth scaler's row resampling and area averaging with premultiplied
// alpha, worked out by hand from the formulas.
#include "processing/scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "processing/compose_test_support.h"

namespace {

// A picture as a test sees it, scaled by one of the scalers.
TestPicture Scaled(const TestPicture& picture, int32_t width, int32_t height, bool smooth) {
  PictureBuffer source, target;
  FillBuffer(source, picture);
  AllocPicture(target, static_cast<uint32_t>(width) * 4, static_cast<uint32_t>(height));
  if (smooth) ScaleSmooth(source, picture.Width, picture.Height, target, width, height);
  else ScaleFast(source, picture.Width, picture.Height, target, width, height);
  TestPicture result{width, height, {}, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) result.Pixels.push_back(PixelAt(target, x, y));
  FreePicture(source);
  FreePicture(target);
  return result;
}

// Red of each pixel, row by row.
std::vector<int> Reds(const TestPicture& picture) {
  std::vector<int> reds;
  for (const Rgba& p : picture.Pixels) reds.push_back(p.R);
  return reds;
}

TEST(FastScaleTest, StepsAreRoundedFrom65535) {
  EXPECT_EQ(FastScaleStep(4, 8), 32768u);   // 32767.5 to the even neighbour
  EXPECT_EQ(FastScaleStep(6, 3), 131070u);  // 65535 x 2
  EXPECT_EQ(FastScaleStep(5, 5), 65535u);
  EXPECT_EQ(FastScaleStep(4, 6), 43690u);   // 43690.0
}

TEST(FastScaleTest, TargetPixelsTakeTheSourcePixelsTheStepsReach) {
  struct Case {
    int32_t From, To;
    std::vector<int> Columns;
  };
  const Case cases[] = {
      {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},  // step 32768
      {6, 3, {0, 1, 3}},                 // step 131070: 1.99997 and 3.99994 truncated
      {3, 7, {0, 0, 0, 1, 1, 2, 2}},     // step 28086: the last column stays inside
      {5, 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.From * 100 + c.To);
    // Red is the column, green the row; rows are picked like columns.
    const TestPicture scaled = Scaled(CoordinatePicture(c.From, c.From), c.To, c.To, false);
    for (int32_t y = 0; y < c.To; ++y)
      for (int32_t x = 0; x < c.To; ++x)
        ASSERT_EQ(scaled.Pixels[y * c.To + x], (Rgba{static_cast<uint8_t>(c.Columns[x]),
                                                     static_cast<uint8_t>(c.Columns[y]), 0, 255}))
            << x << "," << y;
  }
}

TEST(FastScaleTest, PaletteIndicesArePickedAsBytes) {
  PictureBuffer source, target;
  AllocPicture(source, 3, 1);
  source.Rows[0][0] = 7;
  source.Rows[0][1] = 8;
  source.Rows[0][2] = 9;
  AllocPicture(target, 6, 2);
  ScaleFast(source, 3, 1, target, 6, 2);
  for (uint32_t y = 0; y < 2; ++y)
    EXPECT_EQ(std::vector<uint8_t>(target.Rows[y], target.Rows[y] + 6), (std::vector<uint8_t>{7, 7, 8, 8, 9, 9}));
  FreePicture(source);
  FreePicture(target);
}

TEST(ResampleRowTest, ShrinksByAddingAndEnlargesAlongTheRamp) {
  struct Case {
    std::vector<float> Source;
    size_t Length;
    std::vector<float> Expected;
  };
  const Case cases[] = {
      // Sample i covers [i/2, (i+1)/2): pairs 0+1 and 2+3 add up.
      {{10, 20, 30, 40}, 2, {15, 35}},
      // Thirds: 0+1+2 and 3+4+5.
      {{3, 6, 9, 30, 60, 90}, 2, {6, 60}},
      // Each sample covers two pixels, its ramp running to the next sample:
      // its own value, then halfway; the last sample is flat.
      {{0, 100, 200}, 6, {0, 50, 100, 150, 200, 200}},
      // 1.5 pixels each: pixel 1 is half sample 0's ramp at its left edge
      // (10 + 20 / 1.5) and half sample 1; pixel 2 the flat last sample.
      {{10, 30}, 3, {10, 0.5f * (10 + 20 / 1.5f) + 0.5f * 30, 30}},
      {{10, 30, 50}, 3, {10, 30, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Source.size() << " to " << c.Length);
    std::vector<float> target(c.Length, -1.0f);
    ResampleRow(c.Source, target, static_cast<double>(c.Length) / static_cast<double>(c.Source.size()));
    ASSERT_EQ(target.size(), c.Expected.size());
    for (size_t i = 0; i < target.size(); ++i) EXPECT_NEAR(target[i], c.Expected[i], 1e-4f) << "pixel " << i;
  }
}

TEST(SmoothScaleTest, AveragesTheAreaUnderEachTargetPixel) {
  // Red 16x + 64y. Halving takes columns 0 + 1 and 2 + 3, rows 0 + 1 and 2 + 3.
  TestPicture picture{4, 4, {}, {}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) picture.Pixels.push_back(Rgba{static_cast<uint8_t>(16 * x + 64 * y), 5, 250, 255});
  const TestPicture scaled = Scaled(picture, 2, 2, true);
  EXPECT_EQ(Reds(scaled), (std::vector<int>{40, 72, 168, 200}));
  for (const Rgba& p : scaled.Pixels) {
    EXPECT_EQ(p.G, 5);
    EXPECT_EQ(p.B, 250);
    EXPECT_EQ(p.A, 255);
  }
}

// The same line of values scaled across (one row) and down (one column) gives
// the same values: nothing shifts by a source pixel, the last one is reached.
TEST(SmoothScaleTest, ColumnsAndRowsScaleAlike) {
  struct Case {
    std::vector<int> Line;
    int32_t Length;
    std::vector<int> Expected;
  };
  std::vector<int> ramp;
  for (int red = 0; red <= 240; red += 16) ramp.push_back(red);
  const Case cases[] = {
      {ramp, 8, {8, 40, 72, 104, 136, 168, 200, 232}},  // the mean of each pair
      {{0, 30, 60, 90, 120, 150}, 2, {30, 120}},         // the mean of each three
      {{0, 100, 200}, 6, {0, 50, 100, 150, 200, 200}},   // doubled: the last repeats
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Line.size() << " to " << c.Length);
    const int32_t size = static_cast<int32_t>(c.Line.size());
    TestPicture row{size, 1, {}, {}};
    for (int red : c.Line) row.Pixels.push_back(Rgba{static_cast<uint8_t>(red), 0, 0, 255});
    TestPicture column = row;
    std::swap(column.Width, column.Height);
    EXPECT_EQ(Reds(Scaled(row, c.Length, 1, true)), c.Expected);
    EXPECT_EQ(Reds(Scaled(column, 1, c.Length, true)), c.Expected);
  }
}

TEST(SmoothScaleTest, ColoursAreWeightedByAlpha) {
  // Columns 2 and 3 make target column 1: red (200 x 1 + 100 x 0.2) / 2 over
  // coverage (1 + 0.2) / 2 = 110 / 0.6, alpha 0.6 x 255.
  TestPicture picture = SolidPicture(4, 1, Rgba{0, 0, 0, 0});
  picture.Pixels[2] = Rgba{200, 0, 0, 255};
  picture.Pixels[3] = Rgba{100, 0, 0, 51};
  const TestPicture scaled = Scaled(picture, 2, 1, true);
  EXPECT_EQ(scaled.Pixels[0], (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(scaled.Pixels[1], (Rgba{183, 0, 0, 153}));
}

TEST(SmoothScaleTest, TransparentAreasStayClearAndOpaqueAreasKeepTheirColour) {
  struct Case {
    int32_t Width, Height;
  };
  const Case sizes[] = {{2, 2}, {3, 2}, {7, 5}, {10, 9}};  // halves, thirds, enlargements
  for (const Case& size : sizes) {
    SCOPED_TRACE(size.Width * 100 + size.Height);
    for (const Rgba& p : Scaled(SolidPicture(5, 4, Rgba{90, 40, 200, 0}), size.Width, size.Height, true).Pixels)
      ASSERT_EQ(p, (Rgba{0, 0, 0, 0}));
    for (const Rgba& p : Scaled(SolidPicture(5, 4, Rgba{7, 100, 201, 255}), size.Width, size.Height, true).Pixels)
      ASSERT_EQ(p, (Rgba{7, 100, 201, 255}));
  }
}

}  // namespace
