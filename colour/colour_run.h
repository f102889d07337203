// The colour state of one run, handed to every colour stage that reads or
// changes it: the tree and what it keeps for reuse, the scan's grouping of a
// row, the colours gathered for "/HQ" and its refined palette, and the
// error-diffusion tables. The run makes one (RunJob) and hands it to the
// argument reader ("/U" adds a palette file's colours) and to the output.
// The output palette itself is the process-wide Palette (palette.h), which
// every writer reads.
#pragma once

#include "colour/colour_histogram.h"
#include "colour/colour_tree.h"
#include "colour/error_table.h"
#include "colour/refine_palette.h"
#include "colour/scan_batch.h"

struct ColourRun {
  ColourTreeRecord Tree;
  ScanBatch Scan;
  GroupedFrame Grouped;       // the frame being scanned, when the scan groups it itself
  ColourHistogram Histogram;  // "/HQ": what the scan gathered
  RefinedPaletteRecord Refined;
  ErrorTables Diffusion;
};
