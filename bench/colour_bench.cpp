// Colour reduction on a 640 x 480 photo-like frame: scanning into the octree,
// and mapping through the completed tree without dither and with each
// dither; and the packing into 15-bit and 24-bit pixels that takes the
// mapping's place in deep-colour flics.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "colour/colour_run.h"
#include "colour/colour_tree.h"
#include "colour/map_frame.h"
#include "core/frame_source.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

// Smooth gradients and shapes with a little sensor noise: many colours, few
// long runs, as in a photograph.
struct PhotoFrame {
  PhotoFrame() {
    AllocPicture(Picture, 4 * kWidth, kHeight);
    std::mt19937 random(2024);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        const double wave = std::sin(x * 0.031) * std::cos(y * 0.027);
        const int noise = static_cast<int>(random() % 7) - 3;
        uint8_t* pixel = Picture.Rows[y] + 4 * x;
        pixel[0] = Clamp(static_cast<int>(128 + 100 * wave) + noise);
        pixel[1] = Clamp(static_cast<int>(y * 255 / kHeight) + noise);
        pixel[2] = Clamp(static_cast<int>(x * 255 / kWidth) + noise);
        pixel[3] = 255;
      }
    }
  }
  ~PhotoFrame() { FreePicture(Picture); }
  static uint8_t Clamp(int value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value)); }
  PictureBuffer Picture;
};

PhotoFrame& Photo() {
  static PhotoFrame frame;
  return frame;
}

constexpr DrawnRectangle kWholePhoto{0, 0, static_cast<int32_t>(kWidth) - 1, static_cast<int32_t>(kHeight) - 1};

// The whole photo as a composed frame, for the scanning pass.
ComposedFrame PhotoComposed() { return {Photo().Picture, kWholePhoto, false}; }

void PrepareRun() {
  JobSettings = JobSettingsRecord{};
  JobSettings.Quiet = true;
  JobSettings.PaletteKind = PaletteKindCode::Optimal;
}

// A fresh copy of the photo for a pass that maps it in place.
void CopyPhotoTo(PictureBuffer& frame) {
  FreePicture(frame);
  AllocPicture(frame, 4 * kWidth, kHeight);
  std::memcpy(frame.Block, Photo().Picture.Block, size_t{4} * kWidth * kHeight);
}

void BM_ScanPicture(benchmark::State& state) {
  PrepareRun();
  ColourRun colour;
  for (auto _ : state) {
    colour.Tree.LeafLevel = 6;
    ResetColourTree(colour.Tree, kPaletteColourLimit);
    ScanPicture(colour, PhotoComposed());
    benchmark::DoNotOptimize(ColourTreeLeafCount(colour.Tree));
  }
  ReleaseTree(colour.Tree);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ScanPicture)->Unit(benchmark::kMillisecond);

void BM_MapFrame(benchmark::State& state, DitherKindCode dither) {
  PrepareRun();
  ColourRun colour;
  ResetColourTree(colour.Tree, kPaletteColourLimit);
  ScanPicture(colour, PhotoComposed());
  BuildPalette(colour.Tree);
  JobSettings.DitherKind = dither;
  StartErrorTable(colour.Diffusion);
  PictureBuffer frame;
  for (auto _ : state) {
    state.PauseTiming();
    CopyPhotoTo(frame);
    state.ResumeTiming();
    MapFrame(colour, frame, kWholePhoto);
  }
  FreePicture(frame);
  ReleaseErrorTable(colour.Diffusion);
  ReleaseTree(colour.Tree);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_MapFrameNoDither(benchmark::State& state) { BM_MapFrame(state, DitherKindCode::NoDither); }
BENCHMARK(BM_MapFrameNoDither)->Unit(benchmark::kMillisecond);

void BM_MapFrameFloydSteinberg(benchmark::State& state) { BM_MapFrame(state, DitherKindCode::FloydSteinberg); }
BENCHMARK(BM_MapFrameFloydSteinberg)->Unit(benchmark::kMillisecond);

// The other dithers through the same tree.
BENCHMARK_CAPTURE(BM_MapFrame, SierraLite, DitherKindCode::SierraLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapFrame, Ordered, DitherKindCode::Ordered)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapFrame, RandomNoise, DitherKindCode::RandomNoise)->Unit(benchmark::kMillisecond);

// No palette: the frame packed into 15-bit or 24-bit pixels for FLH and FLT.
void BM_PackPixels(benchmark::State& state, uint32_t bytesPerPixel) {
  PrepareRun();
  JobSettings.PaletteKind = PaletteKindCode::TrueColour;
  JobSettings.BytesPerPixel = static_cast<uint16_t>(bytesPerPixel);
  ColourRun colour;
  PictureBuffer frame;
  for (auto _ : state) {
    state.PauseTiming();
    CopyPhotoTo(frame);
    state.ResumeTiming();
    MapFrame(colour, frame, kWholePhoto);
  }
  FreePicture(frame);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK_CAPTURE(BM_PackPixels, 15, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackPixels, 24, 3)->Unit(benchmark::kMillisecond);

// A palette per picture: scanning, building the palette and mapping one
// 320 x 200 frame, as "/FG" does for every picture.
void BM_PicturePalette(benchmark::State& state) {
  PrepareRun();
  JobSettings.PaletteKind = PaletteKindCode::OptimalPerPicture;
  JobSettings.DitherKind = DitherKindCode::FloydSteinberg;
  const DrawnRectangle corner{0, 0, 319, 199};
  ColourRun colour;
  StartErrorTable(colour.Diffusion);
  PictureBuffer frame;
  for (auto _ : state) {
    state.PauseTiming();
    CopyPhotoTo(frame);
    state.ResumeTiming();
    ResetColourTree(colour.Tree, kPaletteColourLimit);
    ScanPicture(colour, {frame, corner, false});
    BuildPalette(colour.Tree);
    MapFrame(colour, frame, corner);
    ReleaseTree(colour.Tree);
  }
  FreePicture(frame);
  ReleaseErrorTable(colour.Diffusion);
  state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_PicturePalette)->Unit(benchmark::kMillisecond);

}  // namespace
