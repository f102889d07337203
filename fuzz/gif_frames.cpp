#include "fuzz/fuzz_support.h"
#include "input/gif_frames.h"

namespace {

// Later frames are drawn over earlier ones and continue from the kept frame.
constexpr uint32_t kFramesRead = 6;
// The walk that counts frames and reads their delays.
constexpr uint32_t kMostDelays = 65536;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The kept frame knows files by name, size and time, which inputs can share.
  ForgetGifFrames();
  FuzzFrames(data, size, "F.GIF", ReadGifFrame, kFramesRead);
  ForgetGifFrames();
  RunUntilEnd([&] { GifImageDelaysOf(FuzzDirectory() + "/F.GIF", kMostDelays); });
  return 0;
}
