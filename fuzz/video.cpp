#include "fuzz/fuzz_support.h"
#include "input/video_reader.h"

namespace {

// The first frames in order, one further ahead, then one behind them: the
// decoder goes forward, may seek ahead, and seeks back or starts again.
constexpr uint32_t kFramesRead[] = {0, 1, 2, 6, 1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The decoder knows a clip in memory by its address, which inputs share:
  // each input has a cache of its own.
  VideoCache cache;
  uint32_t frames = 0;
  const bool counted = RunUntilEnd([&] { frames = VideoFactsInMemory(data, size, "F.MP4", cache).FrameCount; });
  for (const uint32_t frame : kFramesRead) {
    if (!counted || frame >= frames) continue;
    PictureBuffer buffer;
    const bool read = RunUntilEnd([&] { ReadVideoFrameInMemory(data, size, "F.MP4", frame, buffer, cache); });
    FreePicture(buffer);
    if (!read) break;
  }
  ForgetVideoDecoder(cache);
  return 0;
}
