/*
 * Runs the MindImage size reader and picture reader on the input.
 */
#include "fuzz/fuzz_support.h"
#include "input/mind_image_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.RLE", ReadMindImageSize, ReadMindImage);
  return 0;
}
