/*
 * Tries the input as a JPEG, size before pixels; the wrapper leaves the palette it is handed
 * untouched.
 */
#include "fuzz/fuzz_support.h"
#include "input/jpeg_reader.h"

namespace {

PictureRead Read(const std::string& fileName, PictureBuffer& buffer, InputColours&) {
  return ReadJpeg(fileName, buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.JPG", ReadJpegSize, Read);
  return 0;
}
