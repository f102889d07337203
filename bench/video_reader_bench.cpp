// Reading every frame of a clip twice in order, as a run's two passes do:
// the packet pass that counts the frames, decoding, and the conversion to
// 4-byte pixels; and the same without the conversion, the decoding alone.
// The clip is the file QOR_BENCH_CLIP names (bench/video.sh sets it), or
// else a 2-second 1280 x 720 H.264 clip ffmpeg makes at start.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_files.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/video_decoder.h"
#include "input/video_reader.h"

namespace {

// The clip's path, or empty when there is none and none could be made.
std::string Clip() {
  if (const char* given = std::getenv("QOR_BENCH_CLIP")) return given;
  const std::filesystem::path& directory = BenchDirectoryPath();
  if (directory.empty()) return {};
  const std::filesystem::path clip = directory / "clip.mp4";
  if (!std::filesystem::exists(clip)) {
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t 2 "
                                "-c:v libx264 -pix_fmt yuv420p '" + clip.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
  }
  return clip.string();
}

void BM_VideoBothPasses(benchmark::State& state) {
  const std::string clip = Clip();
  if (clip.empty()) {
    state.SkipWithError("no clip: ffmpeg could not make one");
    return;
  }
  JobSettings.Quiet = true;
  StartInputBuffer();
  PictureBuffer picture;
  VideoCache cache;
  for (auto _ : state) {
    ForgetVideoDecoder(cache);
    const uint32_t frames = VideoFactsOf(clip, "CLIP.MP4", cache).FrameCount;
    OpenInputFile(clip);
    for (int pass = 0; pass < 2; ++pass) {
      for (uint32_t frame = 0; frame < frames; ++frame) {
        ReadVideoFrame("CLIP.MP4", frame, picture, cache);
        FreePicture(picture);
      }
    }
    CloseInputFile();
  }
  ForgetVideoDecoder(cache);
  ReleaseInputBuffer();
}
BENCHMARK(BM_VideoBothPasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VideoBothPassesDecodingOnly(benchmark::State& state) {
  const std::string clip = Clip();
  if (clip.empty()) {
    state.SkipWithError("no clip: ffmpeg could not make one");
    return;
  }
  JobSettings.Quiet = true;
  for (auto _ : state) {
    VideoDecoder decoder;
    decoder.ThreadCount = 2;  // as the reader decodes clips from disk
    StartVideo(decoder, {clip, nullptr, 0}, "CLIP.MP4");
    for (int pass = 0; pass < 2; ++pass) {
      for (uint32_t frame = 0; frame < decoder.Table.FrameCount; ++frame) DecodeVideoFrame(decoder, frame, "CLIP.MP4");
    }
    CloseVideo(decoder);
  }
}
BENCHMARK(BM_VideoBothPassesDecodingOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
