// Progress, status lines and timing texts on the console.
#include "core/console_messages.h"

#include <chrono>

#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/rounding.h"
#include "platform/console.h"
#include "platform/console_journal.h"

namespace {

// What the console shows of the run's progress. Only the console's thread
// touches it: other threads record their steps (platform/console_journal.h).
struct ConsoleProgressState {
  int16_t StatusTop = kFirstStatusRow;  // first row of the output window
  std::string FrameNumberText;          // current output frame, 1-based
  std::string FrameTotalText;           // number of output frames
  std::string FrameLabel;
  bool LabelPending = false;
  int ProgressX = 0;                    // where the current step's percentage stands
  int ProgressY = 0;
  int16_t LastPercent = 0;              // last percentage written for the current step
  uint32_t LastProgressTime = 0;        // clock of the last percentage of any step
};

ConsoleProgressState Shown;

constexpr uint32_t kMsPerMinute = 60000;
constexpr uint32_t kMsPerSecond = 1000;

int64_t FixedClock = -1;  // negative: the real clock

bool Silenced(WhenQuiet whenQuiet) { return JobSettings.Quiet && whenQuiet == WhenQuiet::Silent; }

void SetOutputWindowFrom(int top) { ConsoleSetWindow(1, top, kScreenColumns, kOutputWindowBottom); }

}  // namespace

uint32_t ClockMs() {
  if (FixedClock >= 0) return static_cast<uint32_t>(FixedClock);
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

void SetClockForTest(int64_t ms) { FixedClock = ms; }

std::string ElapsedText(uint32_t ms) {
  std::string text;
  uint32_t minutes = ms / kMsPerMinute;
  if (minutes > 0) text = std::to_string(minutes) + " minutes, ";
  text += std::to_string(ms % kMsPerMinute / kMsPerSecond) + " seconds.";
  return text;
}

// Every elapsed time is a timing text, and quiet mode drops them all.
void WriteElapsed(uint32_t ms) {
  if (!JobSettings.Quiet) ConsoleWrite(ElapsedText(ms));
}

void StatusWrite(std::string_view text) {
  if (!JobSettings.Quiet) ConsoleWrite(text);
}

void StatusWriteLine(std::string_view text) {
  if (!JobSettings.Quiet) ConsoleWriteLine(text);
}

// Builds the label also in quiet mode: the lines that show then still start
// with it.
void SetFrameLabel() {
  if (RecordConsoleStep([] { SetFrameLabel(); })) return;
  std::string number = Shown.FrameNumberText;
  if (number.size() < Shown.FrameTotalText.size()) number.insert(0, Shown.FrameTotalText.size() - number.size(), '0');
  Shown.FrameLabel = " (" + number + " of " + Shown.FrameTotalText + ")";
  Shown.LabelPending = true;
}

void LabelOutputFrame(uint32_t index, uint32_t count) {
  if (RecordConsoleStep([=] { LabelOutputFrame(index, count); })) return;
  Shown.FrameNumberText = std::to_string(index + 1);
  Shown.FrameTotalText = std::to_string(count);
  SetFrameLabel();
}

// The first step of a frame starts its line with the label; every later step
// starts on its own line, indented under the label's end.
void BeginStatusLine(WhenQuiet whenQuiet) {
  if (RecordConsoleStep([=] { BeginStatusLine(whenQuiet); })) return;
  if (Silenced(whenQuiet)) return;
  if (Shown.LabelPending) {
    ConsoleWrite(Shown.FrameLabel);
    Shown.LabelPending = false;
  } else {
    ConsoleGotoXY(static_cast<int>(Shown.FrameLabel.size()) + 1, ConsoleRow());
  }
}

void ProgressStart(WhenQuiet whenQuiet) {
  if (RecordConsoleStep([=] { ProgressStart(whenQuiet); })) return;
  if (Silenced(whenQuiet)) return;
  Shown.ProgressX = ConsoleColumn();
  Shown.ProgressY = ConsoleRow();
  Shown.LastPercent = 0;
  if (Shown.ProgressX > kLastProgressColumn) {
    ConsoleWriteLine();
    BeginStatusLine(whenQuiet);
    ConsoleWrite(" ");
    Shown.ProgressX = ConsoleColumn();
    Shown.ProgressY = ConsoleRow();
  }
  ConsoleWrite("0%");
}

// The last percentage's time is shared by all steps, so a new step shows its first
// change only 500 ms after the last percentage of any step.
void ProgressUpdate(uint32_t row, uint32_t rows) {
  if (RecordConsoleStep([=] { ProgressUpdate(row, rows); }, true)) return;
  if (JobSettings.Quiet || rows == 0) return;
  uint32_t now = ClockMs();
  if (now - Shown.LastProgressTime <= kProgressInterval) return;
  int64_t percent = RoundHalfEvenRatio(int64_t{row} * 100, int64_t{rows});
  if (percent >= 100 || percent <= Shown.LastPercent) return;
  ConsoleGotoXY(Shown.ProgressX, Shown.ProgressY);
  ConsoleWrite(std::to_string(percent) + "%");
  Shown.LastPercent = static_cast<int16_t>(percent);
  Shown.LastProgressTime = now;
}

void ProgressDone(WhenQuiet whenQuiet) {
  if (RecordConsoleStep([=] { ProgressDone(whenQuiet); })) return;
  if (Silenced(whenQuiet)) return;
  ConsoleGotoXY(Shown.ProgressX, Shown.ProgressY);
  ConsoleWriteLine("100%");
}

// Other keys are read and dropped, so they cannot pile up.
void PollEscape() {
  // The keys are the console thread's to read.
  if (ConsoleRecording() != nullptr) return;
  while (ConsoleKeyPressed())
    if (ConsoleReadKey() == kEscapeKey) EndRunWithMessage("Halted by <ESC> key.");
}

void OpenStatusLine(std::string_view openingText) {
  if (RecordConsoleStep([text = std::string(openingText)] { OpenStatusLine(text); })) return;
  if (JobSettings.Quiet) return;
  SetOutputWindowFrom(Shown.StatusTop);
  ConsoleClearWindow();
  ConsoleWriteLine(openingText);
  SetOutputWindowFrom(Shown.StatusTop + 1);
}

void CloseStatusLine(std::string_view closingText, uint32_t startTime) {
  if (RecordConsoleStep([text = std::string(closingText), startTime] { CloseStatusLine(text, startTime); })) return;
  if (JobSettings.Quiet) return;
  SetOutputWindowFrom(Shown.StatusTop);
  ConsoleClearWindow();
  ConsoleWrite(closingText);
  ConsoleWrite(" time: ");
  ConsoleWrite(ElapsedText(ClockMs() - startTime));
  SetOutputWindowFrom(Shown.StatusTop + 1);
  ++Shown.StatusTop;
}

void ResetConsoleMessages() {
  Shown = ConsoleProgressState{};
  FixedClock = -1;
}

void SetStatusTop(int16_t row) { Shown.StatusTop = row; }

int16_t StatusTopRow() { return Shown.StatusTop; }

uint32_t LastProgressClock() { return Shown.LastProgressTime; }

const std::string& FrameLabelText() { return Shown.FrameLabel; }

int16_t LastPercentShown() { return Shown.LastPercent; }
