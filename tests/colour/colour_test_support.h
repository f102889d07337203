// Shared set-up for the colour tests: a clean colour state and frames built
// in memory.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "colour/colour_run.h"
#include "core/frame_source.h"
#include "core/picture_buffer.h"

using Rgb = std::array<uint8_t, 3>;  // red, green, blue

// For `colour`: LeafLevel 6, an empty tree with limit 256, nothing gathered
// or refined, no error table; and default settings (quiet), a zero palette,
// grey weights made.
void ResetColourState(ColourRun& colour);

// The red, green, blue of pixel (x, y) of a 4-byte picture.
Rgb PixelAt(const PictureBuffer& picture, uint32_t x, uint32_t y);

// Each test has a colour run of its own, `Colour`, and owns the frame it
// scans or maps.
class ColourTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetColourState(Colour); }
  void TearDown() override {
    ResetColourState(Colour);
    FreePicture(Frame);
  }
  ColourRun Colour;

  // Frame := a width x height true-colour frame (alpha 255) whose pixel
  // (x, y) has colour(x, y); Drawn := the whole frame.
  void SetCurrentFrame(uint32_t width, uint32_t height, const std::function<Rgb(uint32_t, uint32_t)>& colour);
  void SetDrawnRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

  PictureBuffer Frame;
  DrawnRectangle Drawn;
};
