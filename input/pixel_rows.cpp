#include "input/pixel_rows.h"

namespace {

constexpr uint8_t kOpaque = 255;

}  // namespace

void ExpandWord15Row(const uint8_t* stored, uint32_t pixels, uint8_t* target) {
  for (uint32_t x = 0; x < pixels; ++x, stored += 2, target += 4) {
    const uint32_t word = stored[0] | (stored[1] << 8);
    target[0] = static_cast<uint8_t>((word & 31) << 3);
    target[1] = static_cast<uint8_t>(((word >> 5) & 31) << 3);
    target[2] = static_cast<uint8_t>(((word >> 10) & 31) << 3);
    target[3] = kOpaque;
  }
}

void ExpandBgrRow(const uint8_t* stored, uint32_t pixels, uint8_t* target) {
  for (uint32_t x = 0; x < pixels; ++x, stored += 3, target += 4) {
    target[0] = stored[0];
    target[1] = stored[1];
    target[2] = stored[2];
    target[3] = kOpaque;
  }
}
