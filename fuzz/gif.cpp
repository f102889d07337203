/*
 * Runs the GIF size reader and picture reader on the input.
 */
#include "fuzz/fuzz_support.h"
#include "input/gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.GIF", ReadGifSize, ReadGif);
  return 0;
}
