/*
 * Puts a colour run and the shared settings, palette and memory limit back to a known start, and
 * writes and reads 4-byte pictures held in blue, green, red, alpha order. Resetting comes first,
 * since it replaces the settings. Building a frame also sets the drawn rectangle to all of it, so
 * a test narrows the rectangle afterwards.
 */
#include "colour/colour_test_support.h"

#include "colour/colour_tree.h"
#include "colour/map_frame.h"
#include "colour/refine_palette.h"
#include "core/grey_weights.h"
#include "colour/palette.h"
#include "core/job_settings.h"
#include "input/reader_state.h"

void ResetColourState(ColourRun& colour) {
  // A tree reset keeps the depth its run has come down to, so 6 is put back here; otherwise one
  // case's coarser leaves would carry over.
  colour.Tree.LeafLevel = 6;
  ResetColourTree(colour.Tree, kPaletteColourLimit);
  ReleaseRefinedPalette(colour);
  JobSettings = JobSettingsRecord{};
  JobSettings.Quiet = true;  // no progress lines among the test output
  Palette.fill({0, 0, 0});
  BuildGreyWeights();
  ReleaseErrorTable(colour.Diffusion);
  SetAvailableMemoryForTest(std::nullopt);
}

void ColourTest::SetCurrentFrame(uint32_t width, uint32_t height, const std::function<Rgb(uint32_t, uint32_t)>& colour) {
  FreePicture(Frame);
  AllocPicture(Frame, 4 * width, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      uint8_t* pixel = Frame.Rows[y] + 4 * x;
      pixel[0] = c[2];
      pixel[1] = c[1];
      pixel[2] = c[0];
      pixel[3] = 255;
    }
  }
  SetDrawnRect(0, 0, static_cast<int32_t>(width) - 1, static_cast<int32_t>(height) - 1);
}

Rgb PixelAt(const PictureBuffer& picture, uint32_t x, uint32_t y) {
  const uint8_t* pixel = picture.Rows[y] + 4 * x;
  return {pixel[2], pixel[1], pixel[0]};
}

void ColourTest::SetDrawnRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Drawn.Left = left;
  Drawn.Top = top;
  Drawn.Right = right;
  Drawn.Bottom = bottom;
}
