// An output file is written under a temporary name in its own directory and
// renamed into place when complete. A run that ends early removes the
// temporary file, so a file that already had the output's name survives a
// failed run, and an output that is also an input is read safely to the end.
#pragma once

#include <string>
#include <string_view>

// Creates the temporary file for `finalPath` and returns its descriptor, or
// -1 with errno set. Only one output file is open at a time.
int CreateOutputFile(std::string_view finalPath);
// Closes and renames the open output file to its final name. False with errno
// set on failure.
bool CommitOutputFile();
// Closes and removes the temporary file (also run at every early end).
void AbandonOutputFile();
int OutputFileDescriptor();
const std::string& OutputFileFinalPath();
