// Decoding a 640 x 480 FLC delta frame with the frame reader. The file is
// written once at start by the flic writer: a dithered gradient, then the same
// picture with a 160 x 120 block moved by a few pixels and 3000 flickering
// pixels elsewhere, so the second frame is a WORD_DELTA of scattered changes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "colour/palette.h"
#include "core/flic_format.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "core/picture_buffer.h"
#include "input/flic_frame_cache.h"
#include "input/flic_reader.h"
#include "output/flic/flic_writer.h"
#include "platform/scratch.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kPixels = kWidth * kHeight;

// The two frames, palette indices, top row first.
std::array<std::vector<uint8_t>, 2> MakeFrames() {
  std::mt19937 random(42);
  std::array<std::vector<uint8_t>, 2> frames;
  std::vector<uint8_t>& first = frames[0];
  first.resize(kPixels);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t noise = random() % 8 == 0 ? 1 : 0;
      first[y * kWidth + x] = static_cast<uint8_t>((x / 12 + y / 8 + noise) & 0xFF);
    }
  }
  std::vector<uint8_t>& second = frames[1];
  second = first;
  for (uint32_t y = 180; y < 300; ++y) {
    for (uint32_t x = 240; x < 400; ++x) second[(y + 4) * kWidth + x + 6] = static_cast<uint8_t>(x);
  }
  for (int i = 0; i < 3000; ++i) second[random() % kPixels] ^= 1;
  return frames;
}

// The FLC's path, or empty when it could not be made.
std::string MakeFlc() {
  const std::filesystem::path& directory = BenchDirectoryPath();
  if (directory.empty()) return {};
  const std::array<std::vector<uint8_t>, 2> frames = MakeFrames();
  for (size_t i = 0; i < Palette.size(); ++i) {
    Palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
  }
  ResetJobSettings();
  JobSettingsRecord& settings = JobSettings;
  settings.Quiet = true;
  settings.OutputWidth = static_cast<int16_t>(kWidth);
  settings.OutputHeight = static_cast<int16_t>(kHeight);
  settings.BytesPerPixel = 1;
  settings.RawFrameSize = kPixels;
  settings.FlcOutput = true;
  settings.OutputFrameCount = static_cast<uint16_t>(frames.size());
  settings.OutputName = (directory / "delta").string();
  CreateScratchDirectory();
  StartOutputBuffer();
  WriteFlic([&](uint32_t index, PictureBuffer& frame) {
    AllocPicture(frame, kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) std::memcpy(frame.Rows[y], frames[index].data() + y * kWidth, kWidth);
  });
  ReleaseOutputBuffer();
  RemoveScratchDirectory();
  ResetJobSettings();
  // The writer upper-cases the name and adds the variant's extension.
  const std::filesystem::path flc = directory / "DELTA.FLC";
  return std::filesystem::exists(flc) ? flc.string() : std::string();
}

// Size of the second frame (the delta) as the file stores it.
uint32_t SecondFrameSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<uint8_t, kFlicHeaderSize> header{};
  file.read(reinterpret_cast<char*>(header.data()), header.size());
  uint64_t offset = LoadFlicHeader(header).FirstFrameOffset;
  std::array<uint8_t, kFrameHeaderSize> frame{};
  for (int i = 0; i < 2; ++i) {
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(frame.data()), frame.size());
    if (i == 0) offset += LoadFrameHeader(frame).Size;
  }
  return LoadFrameHeader(frame).Size;
}

// Timed: one ReadFlicFrame of frame 1 while the frame cache holds frame 0 of
// the file, i.e. reading the file header, taking frame 0 back from the cache,
// decoding the one delta frame and storing it in the cache. Untimed: reading
// frame 0 again before each pass (the cache then holds it) and freeing the
// pictures. The file stays open and is rewound before each read.
void BM_FlicFrameDelta640x480(benchmark::State& state) {
  static const std::string path = MakeFlc();
  if (path.empty()) {
    state.SkipWithError("the FLC could not be written");
    return;
  }
  JobSettings.Quiet = true;
  StartInputBuffer();
  OpenInputFileOrFail(path);
  PictureBuffer buffer;
  FlicFrameCache cache;
  InputColours palette{};
  uint64_t timedDecodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SeekInput(0);
    ReadFlicFrame("DELTA.FLC", 0, buffer, cache, palette);
    FreePicture(buffer);
    SeekInput(0);
    const uint64_t before = cache.FramesDecoded;
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReadFlicFrame("DELTA.FLC", 1, buffer, cache, palette));
    state.PauseTiming();
    timedDecodes += cache.FramesDecoded - before;
    FreePicture(buffer);
    state.ResumeTiming();
  }
  CloseInputFile();
  ReleaseInputBuffer();
  ForgetFlicFrame(cache);
  if (timedDecodes != static_cast<uint64_t>(state.iterations())) {
    state.SkipWithError("the frame cache did not hold frame 0: more than one frame decoded per read");
    return;
  }
  state.counters["delta_bytes"] = SecondFrameSize(path);
  state.counters["Mpixel/s"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FlicFrameDelta640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
