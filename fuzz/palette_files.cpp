#include "colour/colour_run.h"
#include "colour/colour_tree.h"
#include "colour/palette_file.h"
#include "core/job_settings.h"
#include "fuzz/fuzz_support.h"

namespace {

void ReadAs(const uint8_t* data, size_t size, const std::string& fileName) {
  const std::string path = WriteFuzzInput(data, size, fileName);
  ColourRun colour;
  RunUntilEnd([&] {
    ResetColourTree(colour.Tree, JobSettings.MaxColors);
    ReadPaletteFile(colour.Tree, path);
  });
  ReleaseTree(colour.Tree);
}

}  // namespace

// The same bytes as a MAP file (text lines) and as a COL file (768 bytes).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAs(data, size, "F.MAP");
  ReadAs(data, size, "F.COL");
  return 0;
}
