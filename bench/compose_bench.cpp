// Composing one 640 x 480 output frame from Targa files, reading included:
// a single layer of the output's size (the common flic run), and the same
// with a 160 x 120 picture with soft alpha laid over it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench_files.h"
#include "colour/colour_run.h"
#include "core/grey_weights.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/layers.h"
#include "core/picture_buffer.h"
#include "driver/frame_loop.h"
#include "driver/options.h"
#include "processing/compose.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kSpriteWidth = 160;
constexpr uint32_t kSpriteHeight = 120;

// An uncompressed Targa of 3 or 4 bytes per pixel, bottom-up; pixel(x, y)
// gives blue, green, red (and alpha) of row y counted from the top.
template <typename Pixel>
bool WriteTarga(const std::filesystem::path& path, uint32_t width, uint32_t height, uint32_t bytesPerPixel, Pixel pixel) {
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
                              static_cast<uint8_t>(8 * bytesPerPixel), static_cast<uint8_t>(bytesPerPixel == 4 ? 8 : 0)};
  std::vector<uint8_t> bytes(header, header + sizeof header);
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t values[4];
      pixel(x, height - 1 - row, values);
      bytes.insert(bytes.end(), values, values + bytesPerPixel);
    }
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// The bench directory with FRAME.TGA and SPRITE.TGA in it, or empty.
const std::filesystem::path& Pictures() {
  static const std::filesystem::path directory = [] {
    const std::filesystem::path& path = BenchDirectoryPath();
    if (path.empty()) return std::filesystem::path();
    std::mt19937 random(11);
    const bool frame = WriteTarga(path / "FRAME.TGA", kWidth, kHeight, 3, [&](uint32_t x, uint32_t y, uint8_t* bgr) {
      bgr[0] = static_cast<uint8_t>((x + y) / 5 + random() % 5);
      bgr[1] = static_cast<uint8_t>(y * 255 / kHeight + random() % 5);
      bgr[2] = static_cast<uint8_t>(x * 255 / kWidth + random() % 5);
    });
    // Opaque in the middle, fading out towards the edges.
    const bool sprite = WriteTarga(path / "SPRITE.TGA", kSpriteWidth, kSpriteHeight, 4, [](uint32_t x, uint32_t y, uint8_t* bgra) {
      const uint32_t edge = std::min(std::min(x, kSpriteWidth - 1 - x), std::min(y, kSpriteHeight - 1 - y));
      bgra[0] = static_cast<uint8_t>(4 * y), bgra[1] = 40, bgra[2] = static_cast<uint8_t>(x);
      bgra[3] = static_cast<uint8_t>(edge >= 32 ? 255 : edge * 8);
    });
    return frame && sprite ? path : std::filesystem::path();
  }();
  return directory;
}

void BM_Compose(benchmark::State& state, const std::vector<std::string>& arguments) {
  if (Pictures().empty()) {
    state.SkipWithError("the Targa files could not be made");
    return;
  }
  // Names are read relative to the current directory.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(Pictures());
  JobSettings = JobSettingsRecord{};
  JobSettings.Quiet = true;  // "/Q" acts only on a real command line
  StartInputBuffer();
  ReaderContext readers;
  ColourRun colour;  // no "/U" here: nothing is read into it
  ReadArguments(arguments, readers, colour);
  SettleArguments(readers);
  BuildGreyWeights();
  BuildGammaTables();
  FrameComposition work;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComposeFrame(work, 0, readers).Picture.Block);
    state.PauseTiming();
    FreePicture(work.Frame);
    state.ResumeTiming();
  }
  ReleaseReaderContext(readers);
  ReleaseLayers();
  ReleaseInputBuffer();
  std::error_code ignored;
  std::filesystem::current_path(saved, ignored);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(BM_Compose, OneLayer640x480, std::vector<std::string>{"FRAME.TGA"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compose, AlphaLayerOver640x480, std::vector<std::string>{"FRAME.TGA", "/L", "SPRITE.TGA"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
