// Progress, status lines and timing texts on the console.
#include "core/console_messages.h"

#include <chrono>

#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/rounding.h"
#include "platform/console.h"

int16_t StatusTop = kFirstStatusRow;
std::string FrameNumberText;
std::string FrameTotalText;
std::string FrameLabel;
bool LabelPending = false;
int ProgressX = 0;
int ProgressY = 0;
int16_t LastPercent = 0;
uint32_t LastProgressTime = 0;

namespace {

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
  std::string number = FrameNumberText;
  if (number.size() < FrameTotalText.size()) number.insert(0, FrameTotalText.size() - number.size(), '0');
  FrameLabel = " (" + number + " of " + FrameTotalText + ")";
  LabelPending = true;
}

void LabelOutputFrame(uint32_t index, uint32_t count) {
  FrameNumberText = std::to_string(index + 1);
  FrameTotalText = std::to_string(count);
  SetFrameLabel();
}

// The first step of a frame starts its line with the label; every later step
// starts on its own line, indented under the label's end.
void BeginStatusLine(WhenQuiet whenQuiet) {
  if (Silenced(whenQuiet)) return;
  if (LabelPending) {
    ConsoleWrite(FrameLabel);
    LabelPending = false;
  } else {
    ConsoleGotoXY(static_cast<int>(FrameLabel.size()) + 1, ConsoleRow());
  }
}

void ProgressStart(WhenQuiet whenQuiet) {
  if (Silenced(whenQuiet)) return;
  ProgressX = ConsoleColumn();
  ProgressY = ConsoleRow();
  LastPercent = 0;
  if (ProgressX > kLastProgressColumn) {
    ConsoleWriteLine();
    BeginStatusLine(whenQuiet);
    ConsoleWrite(" ");
    ProgressX = ConsoleColumn();
    ProgressY = ConsoleRow();
  }
  ConsoleWrite("0%");
}

// LastProgressTime is shared by all steps, so a new step shows its first
// change only 500 ms after the last percentage of any step.
void ProgressUpdate(uint32_t row, uint32_t rows) {
  if (JobSettings.Quiet || rows == 0) return;
  uint32_t now = ClockMs();
  if (now - LastProgressTime <= kProgressInterval) return;
  int64_t percent = RoundHalfEvenRatio(int64_t{row} * 100, int64_t{rows});
  if (percent >= 100 || percent <= LastPercent) return;
  ConsoleGotoXY(ProgressX, ProgressY);
  ConsoleWrite(std::to_string(percent) + "%");
  LastPercent = static_cast<int16_t>(percent);
  LastProgressTime = now;
}

void ProgressDone(WhenQuiet whenQuiet) {
  if (Silenced(whenQuiet)) return;
  ConsoleGotoXY(ProgressX, ProgressY);
  ConsoleWriteLine("100%");
}

// Other keys are read and dropped, so they cannot pile up.
void PollEscape() {
  while (ConsoleKeyPressed())
    if (ConsoleReadKey() == kEscapeKey) EndRunWithMessage("Halted by <ESC> key.");
}

void OpenStatusLine(std::string_view openingText) {
  if (JobSettings.Quiet) return;
  SetOutputWindowFrom(StatusTop);
  ConsoleClearWindow();
  ConsoleWriteLine(openingText);
  SetOutputWindowFrom(StatusTop + 1);
}

void CloseStatusLine(std::string_view closingText, uint32_t startTime) {
  if (JobSettings.Quiet) return;
  SetOutputWindowFrom(StatusTop);
  ConsoleClearWindow();
  ConsoleWrite(closingText);
  ConsoleWrite(" time: ");
  ConsoleWrite(ElapsedText(ClockMs() - startTime));
  SetOutputWindowFrom(StatusTop + 1);
  ++StatusTop;
}

void ResetConsoleMessages() {
  StatusTop = kFirstStatusRow;
  FrameNumberText.clear();
  FrameTotalText.clear();
  FrameLabel.clear();
  LabelPending = false;
  ProgressX = 0;
  ProgressY = 0;
  LastPercent = 0;
  LastProgressTime = 0;
  FixedClock = -1;
}
