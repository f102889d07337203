#include <unistd.h>

#include <climits>

#include "colour/colour_run.h"
#include "driver/options.h"
#include "fuzz/fuzz_support.h"

// The input as a response file: every line an argument, read and settled as
// a run would, in the private directory (which holds nothing else to find).
// libFuzzer's own paths may be relative, so the working directory is put back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzInput(data, size, "F.RSP");
  char previous[PATH_MAX];
  if (getcwd(previous, sizeof previous) == nullptr || chdir(FuzzDirectory().c_str()) != 0) return 0;
  ReaderContext readers;
  ColourRun colour;  // what "/U" lines read into
  RunUntilEnd([&readers, &colour] {
    StartArguments();
    ReadArguments({"@F.RSP"}, readers, colour);
    SettleArguments(readers);
  });
  ReleaseReaderContext(readers);
  ReleaseTree(colour.Tree);
  if (chdir(previous) != 0) return 0;
  return 0;
}
