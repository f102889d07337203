/*
 * Lists and extracts the fuzzer's bytes as an ARJ archive.
 */
#include "fuzz/archive_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExtractArchive(data, size, ArchiveKind::Arj, "F.ARJ");
  return 0;
}
