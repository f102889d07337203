#include "fuzz/fuzz_support.h"
#include "input/jpeg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.JPG", ReadJpegSize, ReadJpeg);
  return 0;
}
