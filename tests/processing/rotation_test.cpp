// Rotation: the angle of each frame from the keys, its text, how a turn is
// taken apart into whole turns and shears, the sizes of the shear passes,
// and where the shears put the picture.
#include "processing/rotation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/job_settings.h"
#include "processing/compose_test_support.h"
#include "processing/quarter_turns.h"
#include "processing/shear_rotate.h"

namespace {

Layer KeyedLayer(const std::vector<RotationKey>& keys) {
  Layer layer;
  layer.RotTable = keys;
  layer.RotKeyCount = static_cast<uint16_t>(keys.size());
  return layer;
}

std::vector<float> AnglesOverRun(const Layer& layer, uint32_t frames) {
  JobSettings.OutputFrameCount = frames;
  std::vector<float> angles;
  for (uint32_t i = 0; i < frames; ++i) angles.push_back(RotationAngle(layer, i));
  return angles;
}

class RotationAngleTest : public testing::Test {
 protected:
  void TearDown() override { JobSettings = JobSettingsRecord{}; }
};

TEST_F(RotationAngleTest, AFullTurnDoesNotRepeatTheFirstFrame) {
  // 0 and 360 are the same angle, so the keys span N frames, not N - 1.
  EXPECT_EQ(AnglesOverRun(KeyedLayer({{0, 0}, {360, 100}}), 8),
            (std::vector<float>{0, 45, 90, 135, 180, 225, 270, 315}));
  EXPECT_EQ(AnglesOverRun(KeyedLayer({{-90, 0}, {630, 100}}), 4), (std::vector<float>{-90, 90, 270, 450}));
  // Other ends reach the last key's angle in the last frame.
  EXPECT_EQ(AnglesOverRun(KeyedLayer({{0, 0}, {90, 100}}), 4), (std::vector<float>{0, 30, 60, 90}));
}

TEST_F(RotationAngleTest, PeriodicKeysTurnBackTowardsTheFirstAngle) {
  // The last key at 50 %: frame 3 lies between it and the first key's angle
  // again at 100 %; the curve is symmetric, so it is halfway.
  EXPECT_EQ(AnglesOverRun(KeyedLayer({{0, 0}, {90, 50}}), 4), (std::vector<float>{0, 45, 90, 45}));
}

TEST_F(RotationAngleTest, OneKeyOrNoneAndASingleFrame) {
  EXPECT_EQ(AnglesOverRun(KeyedLayer({}), 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(AnglesOverRun(KeyedLayer({{33, -20}}), 3), (std::vector<float>{33, 33, 33}));
  // One frame and unequal ends leave nothing to divide by: the first key's angle.
  EXPECT_EQ(AnglesOverRun(KeyedLayer({{10, -10}, {90, 100}}), 1), (std::vector<float>{10}));
}

TEST(AngleTextTest, SixDecimalsWithoutTrailingZeros) {
  const std::pair<float, const char*> cases[] = {
      {45.0f, "45"}, {12.5f, "12.5"}, {-30.0f, "-30"}, {360.0f, "360"}, {0.1f, "0.1"}, {100.0f, "100"},
  };
  for (const auto& [angle, text] : cases) EXPECT_EQ(AngleText(angle), text);
}

TEST(PlanTurnTest, WholeTurnsBeforeTheShears) {
  struct Case {
    float Angle;
    bool Clockwise, Half, Anticlockwise;
    float Rest;
  };
  const Case cases[] = {
      {90, true, false, false, 0},     {-90, false, false, true, 0},  {180, false, true, false, 0},
      {-180, false, true, false, 0},   {360, false, false, false, 0}, {-360, true, false, true, 0},
      {720, false, false, false, 0},   {-720, true, false, true, 0},  {-30, false, false, false, 30},
      {45, true, false, false, 45},    {30, true, false, false, 60},  {-200, false, true, false, 20},
      {-1e10f, true, false, false, 10},  // 1e10 = 280 + 360 k: beyond any subtraction loop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Angle);
    const TurnPlan plan = PlanTurn(c.Angle);
    EXPECT_EQ(plan.Clockwise, c.Clockwise);
    EXPECT_EQ(plan.Half, c.Half);
    EXPECT_EQ(plan.Anticlockwise, c.Anticlockwise);
    EXPECT_EQ(plan.Rest, c.Rest);
  }
}

TEST(ShearPlanTest, PassSizes) {
  // 64 x 48 at -30: 78 x 48, 78 x 75, 80 x 75.
  const ShearPlan thirty = PlanShears(64, 48, 30.0f);
  EXPECT_EQ(thirty.RowWidth, 78);
  EXPECT_EQ(thirty.Height, 75);
  EXPECT_EQ(thirty.Width, 80);
  // 100 x 50 at 45, turned clockwise first: 50 x 100, then 92 x 100, 92 x 107, 107 x 107.
  const ShearPlan fortyFive = PlanShears(50, 100, 45.0f);
  EXPECT_EQ(fortyFive.RowWidth, 92);
  EXPECT_EQ(fortyFive.Height, 107);
  EXPECT_EQ(fortyFive.Width, 107);
}

TEST(QuarterTurnTest, PixelsGoWhereTheTurnsSay) {
  // Red x, green y on a 3 x 2 picture.
  PictureBuffer picture;
  FillBuffer(picture, CoordinatePicture(3, 2));
  int32_t width = 3, height = 2;
  TurnClockwise(picture, width, height);
  ASSERT_EQ(width, 2);
  ASSERT_EQ(height, 3);
  EXPECT_EQ(PixelAt(picture, 0, 0), (Rgba{0, 1, 0, 255}));  // old (0, 1): the bottom left goes to the top left
  EXPECT_EQ(PixelAt(picture, 1, 2), (Rgba{2, 0, 0, 255}));
  TurnHalf(picture, width, height);
  EXPECT_EQ(PixelAt(picture, 0, 0), (Rgba{2, 0, 0, 255}));
  TurnAnticlockwise(picture, width, height);
  ASSERT_EQ(width, 3);
  // Clockwise, half, anticlockwise: a half turn in all.
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x)
      EXPECT_EQ(PixelAt(picture, x, y), (Rgba{static_cast<uint8_t>(2 - x), static_cast<uint8_t>(1 - y), 0, 255}));
  FreePicture(picture);
}

// The weighted centre of one channel (red or alpha), and its sum.
struct Mass {
  double X = 0, Y = 0, Sum = 0;
};
Mass MassOf(const PictureBuffer& picture, int32_t width, int32_t height, bool alpha) {
  Mass mass;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Rgba pixel = PixelAt(picture, x, y);
      const double value = alpha ? pixel.A : pixel.R;
      mass.X += value * x;
      mass.Y += value * y;
      mass.Sum += value;
    }
  }
  mass.X /= mass.Sum;
  mass.Y /= mass.Sum;
  return mass;
}

TEST(ShearRotateTest, TurnsAnticlockwiseIntoTheGrownPicture) {
  // A red 4 x 4 block centred on (41.5, 11.5) of a 64 x 48 picture, clear or
  // opaque black: (x, y) goes to (x C + y S, P - x S + y C) with P = 63 S,
  // r = 30. Each shear spreads a pixel over two without losing any of it:
  // the alpha in the alpha form (its colours are weighted by alpha at every
  // pass), the colours in the opaque form.
  for (bool opaque : {false, true}) {
    SCOPED_TRACE(opaque);
    TestPicture source = SolidPicture(64, 48, Rgba{0, 0, 0, opaque ? uint8_t{255} : uint8_t{0}});
    for (int y = 10; y < 14; ++y)
      for (int x = 40; x < 44; ++x) source.Pixels[y * 64 + x] = Rgba{200, 0, 0, 255};
    PictureBuffer picture;
    FillBuffer(picture, source);
    int32_t width = 64, height = 48;
    ShearRotate(picture, width, height, 30.0f, opaque);
    ASSERT_EQ(width, 80);
    ASSERT_EQ(height, 75);
    const Mass mass = MassOf(picture, width, height, !opaque);
    const double c = 0.8660254, s = 0.5;
    EXPECT_NEAR(mass.X, 41.5 * c + 11.5 * s, 0.25);
    EXPECT_NEAR(mass.Y, 63 * s - 41.5 * s + 11.5 * c, 0.25);
    const double total = 16 * (opaque ? 200 : 255);
    EXPECT_NEAR(mass.Sum, total, total * 0.02);
    // The corners of the grown picture lie outside the turned one: clear, or
    // black where the opaque blends reached.
    for (const Rgba corner : {PixelAt(picture, 0, 0), PixelAt(picture, 79, 74)}) {
      EXPECT_EQ(corner.R, 0);
      if (!opaque) {
        EXPECT_EQ(corner, (Rgba{0, 0, 0, 0}));
      }
    }
    FreePicture(picture);
  }
}

}  // namespace
