#include "fuzz/fuzz_support.h"
#include "input/gif_frames.h"

namespace {

// Later frames are drawn over earlier ones and continue from the kept frame.
constexpr uint32_t kFramesRead = 6;
// The walk that counts frames and reads their delays.
constexpr uint32_t kMostDelays = 65536;

PictureRead ReadFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, ReaderContext& readers) {
  return ReadGifFrame(fileName, frame, buffer, readers.GifFrames, readers.Palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFrames(data, size, "F.GIF", ReadFrame, kFramesRead);
  RunUntilEnd([&] { GifImageDelaysOf(FuzzDirectory() + "/F.GIF", kMostDelays); });
  return 0;
}
