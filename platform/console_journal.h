// The console is written by one thread only. Another thread keeps what it
// would write as a journal of steps, which the console's thread replays, in
// order, when it reaches the work they belong to.
#pragma once

#include <functional>
#include <vector>

struct ConsoleStep {
  std::function<void()> Write;
  bool Progress = false;  // a percentage: a later one replaces it
};

struct ConsoleJournal {
  std::vector<ConsoleStep> Steps;
  // Called at every percentage the recording thread reaches, so that the
  // journal's owner can hold that thread there.
  std::function<void()> AtProgress;
};

// Makes this thread record its console steps into `journal` (nullptr:
// write them again).
void RecordConsoleInto(ConsoleJournal* journal);
// This thread's journal, or nullptr when it writes the console itself.
ConsoleJournal* ConsoleRecording();
// When this thread records, adds the step and returns true.
bool RecordConsoleStep(std::function<void()> step, bool progress = false);
// Runs the steps in order and empties the journal.
void ReplayConsoleJournal(ConsoleJournal& journal);
