#include "fuzz/fuzz_support.h"
#include "input/ani_reader.h"

namespace {

// Later frames are differences decoded on top of frame 0.
constexpr uint32_t kFramesRead = 3;

PictureRead ReadFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, ReaderContext&) {
  return ReadAniFrame(fileName, frame, buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFrames(data, size, "F.ANI", ReadFrame, kFramesRead);
  return 0;
}
