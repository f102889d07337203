// Interpolation between keys, and the keyed placement path of a layer.
#include "processing/keyframe.h"

#include <gtest/gtest.h>

#include <vector>

#include "driver/input_list.h"
#include "processing/placement.h"

namespace {

float ValueAt(std::vector<float> times, const std::vector<float>& values, float t) {
  return KeyframeValue(times.data(), values.data(), static_cast<int32_t>(times.size()), t);
}

TEST(KeyframeValueTest, TwoKeysGiveTheStraightLine) {
  EXPECT_FLOAT_EQ(ValueAt({0.0f, 1.0f}, {10.0f, 30.0f}, 0.25f), 15.0f);
  EXPECT_FLOAT_EQ(ValueAt({-0.5f, 1.0f}, {0.0f, 30.0f}, 0.0f), 10.0f);
  EXPECT_FLOAT_EQ(ValueAt({0.0f, 1.0f}, {10.0f, 30.0f}, 1.5f), 40.0f);
}

TEST(KeyframeValueTest, CurvePassesThroughEveryKey) {
  const std::vector<float> times{0.0f, 0.2f, 0.5f, 0.9f, 1.0f};
  const std::vector<float> values{5.0f, -20.0f, 40.0f, 0.0f, 12.0f};
  for (size_t k = 0; k < times.size(); ++k) EXPECT_FLOAT_EQ(ValueAt(times, values, times[k]), values[k]) << k;
  // Past the last key the last value holds.
  EXPECT_FLOAT_EQ(ValueAt(times, values, 1.7f), 12.0f);
}

TEST(KeyframeValueTest, EvenlySpacedKeysOnALineStayOnIt) {
  const std::vector<float> times{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  const std::vector<float> values{0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
  for (float t : {0.1f, 0.3f, 0.6f, 0.95f}) EXPECT_NEAR(ValueAt(times, values, t), 100.0f * t, 1e-3f) << t;
}

TEST(KeyframeValueTest, CubicSegmentUsesTheNeighbouringSlopes) {
  // Keys 0, 100, 0, 100 at 0, 1/3, 2/3, 1: the first segment starts with
  // slope 300 and ends flat, so at its middle 0 + 300u + d u^2 + c u^3.
  const std::vector<float> times{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
  const std::vector<float> values{0.0f, 100.0f, 0.0f, 100.0f};
  EXPECT_NEAR(ValueAt(times, values, 1.0f / 6.0f), 62.5f, 1e-3f);
}

Layer KeyedLayer(const std::vector<PlacementKey>& keys) {
  Layer layer;
  layer.LocTable = keys;
  layer.LocKeyCount = static_cast<uint16_t>(keys.size());
  return layer;
}

TEST(KeyedPositionTest, KeysBelowHundredPercentRepeatThePath) {
  // Keys at 0 % and 50 %: out and back over the run, at the start again one
  // frame after the last.
  const Layer layer = KeyedLayer({{0.0f, 10.0f, 0.0f}, {100.0f, 30.0f, 50.0f}});
  const float expectedX[] = {0.0f, 50.0f, 100.0f, 50.0f, 0.0f};
  const float expectedY[] = {10.0f, 20.0f, 30.0f, 20.0f, 10.0f};
  for (uint32_t frame = 0; frame < 5; ++frame) {
    RealPosition position = KeyedPosition(layer, frame, 4);
    EXPECT_NEAR(position.X, expectedX[frame], 1e-3f) << frame;
    EXPECT_NEAR(position.Y, expectedY[frame], 1e-3f) << frame;
  }
}

TEST(KeyedPositionTest, KeysReachingHundredPercentEndOnTheLastKey) {
  const Layer layer = KeyedLayer({{0.0f, 0.0f, 0.0f}, {90.0f, -30.0f, 100.0f}});
  EXPECT_NEAR(KeyedPosition(layer, 1, 4).X, 30.0f, 1e-4f);
  EXPECT_NEAR(KeyedPosition(layer, 3, 4).X, 90.0f, 1e-4f);
  EXPECT_NEAR(KeyedPosition(layer, 3, 4).Y, -30.0f, 1e-4f);
}

TEST(KeyedPositionTest, OneKeyOrOneFrameNeedNoDivision) {
  EXPECT_FLOAT_EQ(KeyedPosition(KeyedLayer({{7.0f, 8.0f, -10.0f}}), 3, 10).X, 7.0f);
  EXPECT_FLOAT_EQ(KeyedPosition(KeyedLayer({}), 3, 10).X, 0.0f);
  // One output frame: time 0, between a key before the run and one at its end.
  const Layer layer = KeyedLayer({{0.0f, 0.0f, -50.0f}, {30.0f, 0.0f, 100.0f}});
  EXPECT_FLOAT_EQ(KeyedPosition(layer, 0, 1).X, 10.0f);
}

}  // namespace
