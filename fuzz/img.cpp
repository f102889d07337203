/*
 * Takes the input through ReadImgSize, then ReadImg, whose wrapper only adds the palette parameter
 * FuzzPicture expects.
 */
#include "fuzz/fuzz_support.h"
#include "input/img_reader.h"

namespace {

PictureRead Read(const std::string& fileName, PictureBuffer& buffer, InputColours&) {
  return ReadImg(fileName, buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.IMG", ReadImgSize, Read);
  return 0;
}
