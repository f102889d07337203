// The argument reader of qor: every argument of the command line and of the
// response files it names, read once from left to right, then the settlement
// of the settings against each other and against the output format.
#pragma once

#include <string>
#include <vector>

#include "input/reader_context.h"

// Fresh settings (Quiet and MaxColors stay), an empty layer table with layer
// 0 and its group 0, no response file open.
void StartArguments();
struct ColourRun;  // colour/colour_run.h

// Reads every argument; each option changes JobSettings, the current layer
// or its current group ("/U" the run's colour tree), every other argument is
// a picture specification (whose animations are counted with `readers`).
void ReadArguments(const std::vector<std::string>& arguments, ReaderContext& readers, ColourRun& colour);
// After the last argument: closes the last layer, checks "/FO", settles the
// depth, palette kind, names and output size (the first picture's size read
// with `readers`, the run's reader context).
void SettleArguments(ReaderContext& readers);
// Closes the current layer: schedules its last group and checks and
// finishes its keys and frame count.
void EndLayer();
