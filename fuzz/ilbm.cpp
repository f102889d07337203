/*
 * Reads the input as an ILBM picture, size first, then in full; the wrapper drops the palette
 * ReadIlbm does not take.
 */
#include "fuzz/fuzz_support.h"
#include "input/ilbm_reader.h"

namespace {

PictureRead Read(const std::string& fileName, PictureBuffer& buffer, InputColours&) {
  return ReadIlbm(fileName, buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.LBM", ReadIlbmSize, Read);
  return 0;
}
