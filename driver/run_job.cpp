// One run of qor: read and settle the arguments, then produce the output.
#include <vector>

#include "colour/colour_tree.h"
#include "colour/square_table.h"
#include "driver/console_messages.h"
#include "driver/entry.h"
#include "driver/frame_loop.h"
#include "driver/input_buffer.h"
#include "driver/input_list.h"
#include "driver/job_settings.h"
#include "driver/options.h"
#include "driver/output_buffer.h"

uint32_t RunStartTime = 0;

void RunJob(const std::vector<std::string>& arguments) {
  RunStartTime = ClockMs();
  BuildSquareTable();
  // "/U" adds a palette file's colours while the arguments are read.
  ResetColourTree(JobSettings.MaxColors);
  StartInputBuffer();
  StartOutputBuffer();
  ReadArguments(arguments);
  SettleArguments();
  ProduceOutput();
  ReleaseLayers();
  ReleaseOutputBuffer();
  ReleaseInputBuffer();
}
