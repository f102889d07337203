// Reading 24-bit Targa frames, the input of most flic runs: the row
// conversion alone, and a whole uncompressed 640 x 480 file, bottom-up as
// most writers store it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/pixel_rows.h"
#include "input/targa_reader.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

// Blue, green, red: gradients with noise, so no two neighbours are alike.
std::vector<uint8_t> PhotoLikeBgr() {
  std::vector<uint8_t> bgr(size_t{3} * kWidth * kHeight);
  std::mt19937 random(7);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* pixel = bgr.data() + 3 * (size_t{y} * kWidth + x);
      pixel[0] = static_cast<uint8_t>((x + y) / 5 + random() % 5);
      pixel[1] = static_cast<uint8_t>(y * 255 / kHeight + random() % 5);
      pixel[2] = static_cast<uint8_t>(x * 255 / kWidth + random() % 5);
    }
  }
  return bgr;
}

// The file's path, or empty when it could not be made.
std::string MakeTarga() {
  const std::filesystem::path& directory = BenchDirectoryPath();
  if (directory.empty()) return {};
  const std::filesystem::path path = directory / "photo.tga";
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWidth & 0xFF, kWidth >> 8, kHeight & 0xFF, kHeight >> 8, 24, 0};
  const std::vector<uint8_t> bgr = PhotoLikeBgr();
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(header), sizeof header);
  file.write(reinterpret_cast<const char*>(bgr.data()), static_cast<std::streamsize>(bgr.size()));
  return file ? path.string() : std::string();
}

void BM_ExpandBgrRows640x480(benchmark::State& state) {
  const std::vector<uint8_t> bgr = PhotoLikeBgr();
  std::vector<uint8_t> target(size_t{4} * kWidth);
  for (auto _ : state) {
    for (uint32_t y = 0; y < kHeight; ++y) ExpandBgrRow(bgr.data() + size_t{3} * kWidth * y, kWidth, target.data());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ExpandBgrRows640x480)->Unit(benchmark::kMicrosecond);

// Timed: one ReadTarga of the whole file into an empty buffer. The file
// stays open; rewinding it and freeing the picture are not timed.
void BM_TargaRead640x480(benchmark::State& state) {
  static const std::string path = MakeTarga();
  if (path.empty()) {
    state.SkipWithError("the Targa file could not be made");
    return;
  }
  JobSettings.Quiet = true;
  StartInputBuffer();
  OpenInputFileOrFail(path);
  PictureBuffer buffer;
  InputColours palette{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadTarga("photo.tga", buffer, palette));
    state.PauseTiming();
    FreePicture(buffer);
    SeekInput(0);
    state.ResumeTiming();
  }
  CloseInputFile();
  ReleaseInputBuffer();
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TargaRead640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
