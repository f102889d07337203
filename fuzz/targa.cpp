/*
 * Runs the Targa size reader and picture reader on the input.
 */
#include "fuzz/fuzz_support.h"
#include "input/targa_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPicture(data, size, "F.TGA", ReadTargaSize, ReadTarga);
  return 0;
}
