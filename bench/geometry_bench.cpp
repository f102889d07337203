// Geometry on a 640 x 480 layer: smooth scaling to 320 x 200, and a turn by
// 30 degrees (three shears) in the alpha and the opaque form.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "core/picture_buffer.h"
#include "processing/scaling.h"
#include "processing/shear_rotate.h"

namespace {

// Times ScaleSmooth and ShearRotate on one generated picture of four bytes per pixel. The picture
// is painted on first use and shared as a const source by the benchmarks. Scaling writes into one
// target reused by every pass, while rotation works on a new copy each pass, made and freed with
// the clock stopped.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// Gradients with a soft-edged transparent hole, so both alpha paths run.
struct LayerPictureFixture {
  LayerPictureFixture() {
    AllocPicture(Picture, 4 * kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        uint8_t* pixel = Picture.Rows[y] + 4 * x;
        const int32_t dx = x - kWidth / 2, dy = y - kHeight / 2;
        // The squared distance from the centre over 64 becomes the alpha: 0 at the centre, 4096 /
        // 64 = 64 at 64 pixels out. From about 128 pixels on it is capped at 255, as the cast
        // would wrap.
        const int32_t distance = (dx * dx + dy * dy) / 64;
        pixel[0] = static_cast<uint8_t>(x * 255 / kWidth);
        pixel[1] = static_cast<uint8_t>(y * 255 / kHeight);
        pixel[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
        pixel[3] = static_cast<uint8_t>(distance > 255 ? 255 : distance);
      }
    }
  }
  ~LayerPictureFixture() { FreePicture(Picture); }
  PictureBuffer Picture;
};

const PictureBuffer& SourceLayer() {
  static LayerPictureFixture fixture;
  return fixture.Picture;
}

void BM_ScaleSmooth640x480To320x200(benchmark::State& state) {
  PictureBuffer target;
  AllocPicture(target, 4 * 320, 200);
  for (auto _ : state) {
    ScaleSmooth(SourceLayer(), kWidth, kHeight, target, 320, 200);
    benchmark::DoNotOptimize(target.Block);
  }
  FreePicture(target);
  // Counts source pixels, 307200 a pass, not the 64000 written.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ScaleSmooth640x480To320x200)->Unit(benchmark::kMillisecond);

void Rotate30(benchmark::State& state, bool opaque) {
  for (auto _ : state) {
    state.PauseTiming();
    PictureBuffer picture;
    AllocPicture(picture, 4 * kWidth, kHeight);
    // A single copy relies on the rows lying back to back in Block, 4 * 640 bytes each.
    std::memcpy(picture.Block, SourceLayer().Block, size_t{4} * kWidth * kHeight);
    int32_t width = kWidth, height = kHeight;
    state.ResumeTiming();
    ShearRotate(picture, width, height, 30.0f, opaque);
    benchmark::DoNotOptimize(picture.Block);
    state.PauseTiming();
    FreePicture(picture);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Both forms turn the same pixels, hole included; only the flag differs.
void BM_Rotate30Alpha(benchmark::State& state) { Rotate30(state, false); }
void BM_Rotate30Opaque(benchmark::State& state) { Rotate30(state, true); }
BENCHMARK(BM_Rotate30Alpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30Opaque)->Unit(benchmark::kMillisecond);

}  // namespace
