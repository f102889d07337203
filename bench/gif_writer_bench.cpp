// Coding a 640 x 480 picture of palette indices into GIF image data: a
// photo-like picture (crossing gradients, a soft wave and a little noise)
// and pure noise, which fills the code table every few rows; the photo-like
// picture also lossily, at level 80 over a grey ramp.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "output/gif_code_stream.h"

namespace {

// Times the GIF coder on pictures held in memory, so no file access enters the figures. Each
// benchmark makes its indices once and hands them to CodePicture, which builds row pointers, runs
// the timed loop and reports coded size and speed. Seeds are fixed, so every run codes the same
// input.
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

std::vector<uint8_t> PhotoLikeIndices() {
  std::mt19937 random(7);
  std::vector<uint8_t> indices(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double wave = 20.0 * std::sin(x / 37.0) * std::cos(y / 53.0);
      const int noise = static_cast<int>(random() % 3) - 1;
      // Near the bottom right the sum passes 255: at x 639, y 479 it is 254.5 + 18.5, so 273
      // before noise. Without the clamp below, the cast would wrap that to 17.
      const int value = static_cast<int>((x + y) * 255.0 / (kWidth + kHeight) + wave) + noise;
      indices[size_t{y} * kWidth + x] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
  }
  return indices;
}

std::vector<uint8_t> NoiseIndices() {
  std::mt19937 random(11);
  std::vector<uint8_t> indices(size_t{kWidth} * kHeight);
  for (uint8_t& index : indices) index = static_cast<uint8_t>(random());
  return indices;
}

void CodePicture(benchmark::State& state, const std::vector<uint8_t>& indices, const GifLossyCoding& lossy = {}) {
  std::vector<const uint8_t*> rows;
  // The rows point into indices, which must outlive the loop.
  for (uint32_t y = 0; y < kHeight; ++y) rows.push_back(indices.data() + size_t{y} * kWidth);
  size_t bytes = 0;
  const GifDataSink sink = [&bytes](const uint8_t*, size_t count) { bytes += count; };
  for (auto _ : state) {
    // The sink adds up block sizes, so restart at zero to leave one pass's size in data_bytes, not
    // the sum of all.
    bytes = 0;
    WriteGifImageData(rows, kWidth, false, sink, lossy);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["data_bytes"] = static_cast<double>(bytes);
  state.counters["Mpixel/s"] =
      benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GifWrite640x480Photo(benchmark::State& state) {
  // Static, because the library may call this function several times while choosing an iteration
  // count.
  static const std::vector<uint8_t> indices = PhotoLikeIndices();
  CodePicture(state, indices);
}
BENCHMARK(BM_GifWrite640x480Photo)->Unit(benchmark::kMicrosecond);

void BM_GifWrite640x480Noise(benchmark::State& state) {
  static const std::vector<uint8_t> indices = NoiseIndices();
  CodePicture(state, indices);
}
BENCHMARK(BM_GifWrite640x480Noise)->Unit(benchmark::kMicrosecond);

void BM_GifWrite640x480PhotoLossy80(benchmark::State& state) {
  static const std::vector<uint8_t> indices = PhotoLikeIndices();
  GifColourTable grey{};
  // Entry i is grey level i, so neighbouring indices are also neighbouring colours.
  for (size_t i = 0; i < grey.size(); ++i) grey[i].fill(static_cast<uint8_t>(i));
  CodePicture(state, indices, {80, &grey, -1});
}
BENCHMARK(BM_GifWrite640x480PhotoLossy80)->Unit(benchmark::kMicrosecond);

}  // namespace
