/*
 * Runs the input through the FLIC reader twice: size and frame 0 on their own, then frames 0 to 3
 * in order, sharing one cache and palette.
 */
#include "fuzz/fuzz_support.h"
#include "input/flic_frame_cache.h"
#include "input/flic_reader.h"

namespace {

// Later frames decode on top of earlier ones and pass through the frame cache.
constexpr uint32_t kFramesRead = 4;

PictureShape ReadSize(const std::string& fileName) { return ReadFlicSize(fileName); }
PictureRead ReadFirstFrame(const std::string& fileName, PictureBuffer& buffer, InputColours& palette) {
  // Made afresh for each call, so this read starts with no frames kept from another input.
  FlicFrameCache cache;
  return ReadFlicFrame(fileName, 0, buffer, cache, palette);
}
PictureRead ReadFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, ReaderContext& readers) {
  return ReadFlicFrame(fileName, frame, buffer, readers.Flic, readers.Palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.FLC", ReadSize, ReadFirstFrame);
  FuzzFrames(data, size, "F.FLC", ReadFrame, kFramesRead);
  return 0;
}
