#include "fuzz/fuzz_support.h"
#include "input/text_picture_reader.h"

namespace {

// Both fonts: they differ in glyph size and so in the buffer the line needs.
PictureShape ReadSmallSize(const std::string&) { return ReadTextPictureSize(TextStyle{0}); }
PictureRead ReadSmall(const std::string&, PictureBuffer& buffer, InputColours&) {
  return ReadTextPicture(TextStyle{0}, buffer);
}
PictureShape ReadLargeSize(const std::string&) { return ReadTextPictureSize(TextStyle{1}); }
PictureRead ReadLarge(const std::string&, PictureBuffer& buffer, InputColours&) {
  return ReadTextPicture(TextStyle{1}, buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.TXT", ReadSmallSize, ReadSmall);
  FuzzPicture(data, size, "F.TXT", ReadLargeSize, ReadLarge);
  return 0;
}
