/*
 * Checks that MostCommonDelay returns the delay occurring most often in a list, the earliest one
 * on a tie, so {50, 20, 30} gives 50, and 0 for an empty list.
 */
#include "driver/source_speed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(SourceSpeedTest, MostCommonDelayWinsAndTiesGoToTheEarliest) {
  struct Case {
    std::vector<uint32_t> Delays;
    uint32_t Expected;
  };
  const Case cases[] = {
      {{70}, 70},
      {{100, 40, 40, 100, 40}, 40},
      {{100, 40, 40, 100}, 100},        // tied: 100 comes first
      {{0, 30, 30, 0, 20, 20, 20}, 20},
      {{50, 20, 30}, 50},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MostCommonDelay(c.Delays), c.Expected) << c.Delays.size() << " delays";
}

}  // namespace
