// Decoding a 640 x 480 GIF: a photo-like picture (crossing gradients, a soft
// wave and noise) quantised to 256 colours by Pillow, made once at start.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_files.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/gif_reader.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

constexpr const char* kQuantise =
    "import sys\n"
    "from PIL import Image\n"
    "raw = open(sys.argv[1], 'rb').read()\n"
    "Image.frombytes('RGB', (640, 480), raw).quantize(256).save(sys.argv[2])\n";

// Red, green, blue rows, top row first.
std::string PhotoLikePixels() {
  std::mt19937 random(7);
  std::string rgb;
  rgb.reserve(size_t{kWidth} * kHeight * 3);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double wave = 40.0 * std::sin(x / 37.0) * std::cos(y / 53.0);
      const double base[3] = {x * 200.0 / kWidth + wave, y * 180.0 / kHeight + 30.0, (x + y) * 150.0 / 1120.0 - wave};
      for (const double value : base) {
        const int noisy = static_cast<int>(value) + static_cast<int>(random() % 25) - 12;
        rgb += static_cast<char>(noisy < 0 ? 0 : noisy > 255 ? 255 : noisy);
      }
    }
  }
  return rgb;
}

// The GIF's path, or empty when it could not be made.
std::string MakeGif() {
  const std::filesystem::path& directory = BenchDirectoryPath();
  if (directory.empty()) return {};
  const std::filesystem::path raw = directory / "photo.rgb";
  const std::filesystem::path script = directory / "quantise.py";
  const std::filesystem::path gif = directory / "photo.gif";
  std::ofstream(raw, std::ios::binary) << PhotoLikePixels();
  std::ofstream(script) << kQuantise;
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + raw.string() + "' '" + gif.string() + "'";
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(gif)) return {};
  return gif.string();
}

// Timed: one ReadGif of the whole file into an empty buffer. The file stays
// open; rewinding it and freeing the picture are not timed.
void BM_GifRead640x480(benchmark::State& state) {
  static const std::string path = MakeGif();
  if (path.empty()) {
    state.SkipWithError("the GIF could not be made with /usr/bin/python3 and Pillow");
    return;
  }
  JobSettings.Quiet = true;
  StartInputBuffer();
  OpenInputFileOrFail(path);
  PictureBuffer buffer;
  InputColours palette{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadGif("photo.gif", buffer, palette));
    state.PauseTiming();
    FreePicture(buffer);
    SeekInput(0);
    state.ResumeTiming();
  }
  CloseInputFile();
  ReleaseInputBuffer();
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["Mpixel/s"] =
      benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GifRead640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
