/*
 * Reads the input as a VAN file: the size and frame 0 alone, then frames 0 to 2 in order.
 */
#include "fuzz/fuzz_support.h"
#include "input/van_reader.h"

namespace {

// Later frames are decoded on top of the earlier ones.
constexpr uint32_t kFramesRead = 3;

PictureRead ReadFirstFrame(const std::string& fileName, PictureBuffer& buffer, InputColours& palette) {
  return ReadVanFrame(fileName, 0, buffer, palette);
}

// Each frame of one input gets the same palette object, held in the reader context.
PictureRead ReadFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, ReaderContext& readers) {
  return ReadVanFrame(fileName, frame, buffer, readers.Palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.VAN", ReadVanSize, ReadFirstFrame);
  FuzzFrames(data, size, "F.VAN", ReadFrame, kFramesRead);
  return 0;
}
