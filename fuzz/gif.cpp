#include "fuzz/fuzz_support.h"
#include "input/gif_reader.h"

namespace {

// The size read's colour tables matter to no later read here.
PictureShape ReadSize(const std::string& fileName) {
  InputColours palette{};
  return ReadGifSize(fileName, palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.GIF", ReadSize, ReadGif);
  return 0;
}
