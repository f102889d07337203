#include "platform/console_journal.h"

#include <utility>

namespace {

thread_local ConsoleJournal* Recording = nullptr;

}  // namespace

void RecordConsoleInto(ConsoleJournal* journal) { Recording = journal; }

ConsoleJournal* ConsoleRecording() { return Recording; }

bool RecordConsoleStep(std::function<void()> step, bool progress) {
  ConsoleJournal* journal = Recording;
  if (journal == nullptr) return false;
  // A run of percentages would show only its last one: the steps it belongs
  // to ended long before the replay.
  if (progress && !journal->Steps.empty() && journal->Steps.back().Progress) {
    journal->Steps.back().Write = std::move(step);
  } else {
    journal->Steps.push_back({std::move(step), progress});
  }
  if (progress && journal->AtProgress) journal->AtProgress();
  return true;
}

void ReplayConsoleJournal(ConsoleJournal& journal) {
  std::vector<ConsoleStep> steps = std::move(journal.Steps);
  journal.Steps.clear();
  for (ConsoleStep& step : steps) step.Write();
}
