#include "fuzz/fuzz_support.h"
#include "input/flic_frame_cache.h"
#include "input/flic_reader.h"

namespace {

// Later frames decode on top of earlier ones and pass through the frame cache.
constexpr uint32_t kFramesRead = 4;

PictureShape ReadSize(const std::string& fileName) { return ReadFlicSize(fileName); }
PictureRead ReadFirstFrame(const std::string& fileName, PictureBuffer& buffer, InputColours& palette) {
  return ReadFlicFrame(fileName, 0, buffer, palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cache knows files by name, and every input has the same one.
  ForgetFlicFrame();
  FuzzPicture(data, size, "F.FLC", ReadSize, ReadFirstFrame);
  ForgetFlicFrame();
  FuzzFrames(data, size, "F.FLC", ReadFlicFrame, kFramesRead);
  return 0;
}
