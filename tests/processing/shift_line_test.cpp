// Moving lines and pictures by real offsets: the opaque 16.16 form (where
// 1.0 is 65535), the alpha form, whole-pixel offsets, and the sub-pixel
// shift of a picture growing by one pixel.
#include "processing/shift_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "processing/compose_test_support.h"
#include "processing/rotation.h"

namespace {

std::vector<uint8_t> LineBytes(const std::vector<Rgba>& pixels) {
  std::vector<uint8_t> bytes;
  for (const Rgba& p : pixels) bytes.insert(bytes.end(), {p.B, p.G, p.R, p.A});
  return bytes;
}

std::vector<Rgba> Shifted(const std::vector<Rgba>& source, size_t length, float s, bool opaque) {
  ShiftWeights weights;
  BuildShiftWeights(s, opaque, weights);
  const std::vector<uint8_t> in = LineBytes(source);
  std::vector<uint8_t> out(length * 4, 0xAA);
  ShiftLine(in, out, weights);
  std::vector<Rgba> pixels;
  for (size_t i = 0; i < length; ++i) pixels.push_back(Rgba{out[4 * i + 2], out[4 * i + 1], out[4 * i], out[4 * i + 3]});
  return pixels;
}

Rgba Grey(uint8_t v, uint8_t alpha = 255) { return Rgba{v, v, v, alpha}; }
const Rgba kClear{0, 0, 0, 0};

TEST(ShiftLineTest, OpaqueFormLosesALittleBecauseOneIs65535) {
  // Half of 200 twice gives 199, half of 255 twice 254; the edges blend with black.
  EXPECT_EQ(Shifted({Grey(200), Grey(200)}, 3, 0.5f, true), (std::vector<Rgba>{Grey(99), Grey(199), Grey(99)}));
  EXPECT_EQ(Shifted({Grey(255), Grey(255)}, 3, 0.5f, true), (std::vector<Rgba>{Grey(127), Grey(254), Grey(127)}));
  // Every computed pixel is opaque, even where the source was clear.
  EXPECT_EQ(Shifted({Grey(0, 0), Grey(100, 0)}, 4, 1.5f, true),
            (std::vector<Rgba>{kClear, Grey(0), Grey(49), Grey(49)}));
}

TEST(ShiftLineTest, AlphaFormWeighsColoursByTheirAlpha) {
  // 200 x 1 x 0.5 + 100 x 0.2 x 0.5 = 110 and alpha 127.5 + 25.5 = 153: the
  // colour is not divided by the alpha that results.
  EXPECT_EQ(Shifted({Rgba{200, 0, 0, 255}, Rgba{100, 0, 0, 51}}, 3, 0.5f, false),
            (std::vector<Rgba>{Rgba{100, 0, 0, 128}, Rgba{110, 0, 0, 153}, Rgba{10, 0, 0, 26}}));
  // Backward by a quarter: weights 0.75 on the pixel itself, 0.25 on the next.
  EXPECT_EQ(Shifted({Grey(0), Grey(100), Grey(200)}, 4, -0.25f, false),
            (std::vector<Rgba>{Grey(25), Grey(125), Grey(150, 191), kClear}));
  // Backward by one and a half.
  EXPECT_EQ(Shifted({Grey(0), Grey(100), Grey(200)}, 3, -1.5f, false),
            (std::vector<Rgba>{Grey(150), Grey(100, 128), kClear}));
}

TEST(ShiftLineTest, WholeOffsetsCopyPixelsAlphaIncluded) {
  const std::vector<Rgba> source{Grey(10, 1), Grey(20, 2), Grey(30, 3)};
  EXPECT_EQ(Shifted(source, 5, 2.0f, true), (std::vector<Rgba>{kClear, kClear, Grey(10, 1), Grey(20, 2), Grey(30, 3)}));
  EXPECT_EQ(Shifted(source, 4, -1.0f, false), (std::vector<Rgba>{Grey(20, 2), Grey(30, 3), kClear, kClear}));
  EXPECT_EQ(Shifted(source, 2, 0.0f, false), (std::vector<Rgba>{Grey(10, 1), Grey(20, 2)}));
  EXPECT_EQ(Shifted(source, 3, 7.0f, false), (std::vector<Rgba>{kClear, kClear, kClear}));
  EXPECT_EQ(Shifted(source, 3, -7.5f, true), (std::vector<Rgba>{kClear, kClear, kClear}));
}

TEST(ShiftPictureTest, HalfAPixelRightGrowsTheWidthByOne) {
  // Column x of the 10 x 10 picture has red 20 x + 10.
  TestPicture source{10, 10, {}, {}};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) source.Pixels.push_back(Rgba{static_cast<uint8_t>(20 * x + 10), 0, 0, 255});
  PictureBuffer picture;
  FillBuffer(picture, source);
  int32_t width = 10, height = 10;
  ShiftPicture(picture, width, height, 0.5f, 0.0f, true);
  ASSERT_EQ(width, 11);
  ASSERT_EQ(height, 10);
  for (int32_t y = 0; y < 10; ++y) {
    EXPECT_EQ(PixelAt(picture, 0, y), (Rgba{4, 0, 0, 255}));     // half of 10 over black, 16.16
    EXPECT_EQ(PixelAt(picture, 1, y), (Rgba{19, 0, 0, 255}));    // (10 + 30) / 2 less the 65535 loss
    EXPECT_EQ(PixelAt(picture, 10, y), (Rgba{94, 0, 0, 255}));   // half of old column 9 (190), 16.16
  }
  FreePicture(picture);
}

TEST(ShiftPictureTest, UpwardsTheLastRowStaysEmpty) {
  TestPicture source = SolidPicture(3, 2, Grey(100));
  source.Pixels[3] = source.Pixels[4] = source.Pixels[5] = Grey(200);
  PictureBuffer picture;
  FillBuffer(picture, source);
  int32_t width = 3, height = 2;
  ShiftPicture(picture, width, height, 0.0f, -0.5f, false);
  ASSERT_EQ(width, 3);
  ASSERT_EQ(height, 3);
  for (int32_t x = 0; x < 3; ++x) {
    EXPECT_EQ(PixelAt(picture, x, 0), Grey(150));
    EXPECT_EQ(PixelAt(picture, x, 1), Grey(100, 128));
    EXPECT_EQ(PixelAt(picture, x, 2), kClear);
  }
  FreePicture(picture);
}

}  // namespace
