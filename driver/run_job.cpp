// One run of qor: read and settle the arguments, then produce the output.
#include <vector>

#include "colour/colour_run.h"
#include "colour/colour_tree.h"
#include "core/console_messages.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/layers.h"
#include "core/output_buffer.h"
#include "driver/entry.h"
#include "driver/frame_loop.h"
#include "driver/options.h"
#include "input/reader_context.h"
#include "platform/process_end.h"

uint32_t RunStartTime = 0;

namespace {

void ReleaseReaders(void* readers) { ReleaseReaderContext(*static_cast<ReaderContext*>(readers)); }

}  // namespace

void RunJob(const std::vector<std::string>& arguments) {
  RunStartTime = ClockMs();
  // A run that ends early (an error, the ESC key) still gives back the
  // pictures its layers hold, before static destruction drops the table.
  AtOrderlyEnd(ReleaseLayers);
  // The run's colour state: "/U" adds a palette file's colours to its tree
  // while the arguments are read. ProduceOutput gives its tree back; a run
  // that ends early exits with the record still on this stack, its memory
  // still reachable.
  ColourRun colour;
  ResetColourTree(colour.Tree, JobSettings.MaxColors);
  StartInputBuffer();
  StartOutputBuffer();
  // What the readers keep from picture to picture, from the first size read
  // to the last frame; given back also when the run ends early.
  ReaderContext readers;
  AtOrderlyEndOf(ReleaseReaders, &readers);
  ReadArguments(arguments, readers, colour);
  SettleArguments(readers);
  ProduceOutput(readers, colour);
  DropOrderlyEndOf(ReleaseReaders, &readers);
  ReleaseLayers();
  ReleaseOutputBuffer();
  ReleaseInputBuffer();
}
