// Reading 640 x 480 24-bit Targa pictures: the row conversion alone, the
// reader on a whole file, and the composition of an output frame from one
// picture of the output size (read, then taken over as the frame).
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
#include "core/layers.h"
#include "core/picture_buffer.h"
#include "driver/options.h"
#include "input/pixel_rows.h"
#include "input/targa_reader.h"
#include "processing/compose.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

// Blue, green, red rows of a noisy gradient.
std::vector<uint8_t> PhotoLikeRows() {
  std::mt19937 random(11);
  std::vector<uint8_t> bgr;
  bgr.reserve(size_t{kWidth} * kHeight * 3);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t noise = random() % 16;
      bgr.push_back(static_cast<uint8_t>((x / 3 + noise) & 0xFF));
      bgr.push_back(static_cast<uint8_t>((y / 2 + noise) & 0xFF));
      bgr.push_back(static_cast<uint8_t>(((x + y) / 5 + noise) & 0xFF));
    }
  }
  return bgr;
}

// An uncompressed 24-bit Targa, bottom row first; its path, or empty when it
// could not be written.
std::string MakeTarga() {
  const std::filesystem::path& directory = BenchDirectoryPath();
  if (directory.empty()) return {};
  const std::filesystem::path path = directory / "photo.tga";
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = kWidth & 0xFF;
  bytes[13] = kWidth >> 8;
  bytes[14] = kHeight & 0xFF;
  bytes[15] = kHeight >> 8;
  bytes[16] = 24;
  const std::vector<uint8_t> rows = PhotoLikeRows();
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? path.string() : std::string();
}

const std::string& TargaPath() {
  static const std::string path = MakeTarga();
  return path;
}

void BM_ExpandBgrRow(benchmark::State& state) {
  const std::vector<uint8_t> rows = PhotoLikeRows();
  std::vector<uint8_t> target(size_t{kWidth} * 4);
  for (auto _ : state) {
    for (uint32_t y = 0; y < kHeight; ++y) ExpandBgrRow(rows.data() + size_t{y} * kWidth * 3, kWidth, target.data());
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_ExpandBgrRow);

// Timed: one ReadTarga of the whole file; rewinding and freeing are not.
void BM_TargaRead640x480(benchmark::State& state) {
  if (TargaPath().empty()) {
    state.SkipWithError("the Targa file could not be written");
    return;
  }
  JobSettings.Quiet = true;
  StartInputBuffer();
  OpenInputFileOrFail(TargaPath());
  PictureBuffer buffer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadTarga("photo.tga", buffer));
    state.PauseTiming();
    FreePicture(buffer);
    SeekInput(0);
    state.ResumeTiming();
  }
  CloseInputFile();
  ReleaseInputBuffer();
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}
BENCHMARK(BM_TargaRead640x480);

// Timed: ComposeFrame of a one-layer run whose picture has the output size:
// the file is opened and read, and the picture becomes the frame.
void BM_ComposeWholeFrame(benchmark::State& state) {
  if (TargaPath().empty()) {
    state.SkipWithError("the Targa file could not be written");
    return;
  }
  StartInputBuffer();
  ReadArguments({TargaPath()});
  SettleArguments();
  JobSettings.Quiet = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComposeFrame(0).Picture.Block);
    state.PauseTiming();
    FreePicture(CurrentFrame);
    state.ResumeTiming();
  }
  ReleaseLayers();
  ReleaseInputBuffer();
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}
BENCHMARK(BM_ComposeWholeFrame);

}  // namespace
