// Progress on the console: the frame label, step percentages rewritten at
// most every 500 ms, the status lines of created files, elapsed times and the
// ESC check.
//
// Quiet mode is checked here, not by the callers: SetFrameLabel only builds
// the label (it writes nothing), and BeginStatusLine, ProgressStart,
// ProgressUpdate, ProgressDone, OpenStatusLine, CloseStatusLine, WriteElapsed,
// StatusWrite and StatusWriteLine write nothing when JobSettings.Quiet is set.
// The few lines that show also in quiet mode (the " Saving " lines of the
// still writers, the archive extraction lines) pass WhenQuiet::Shown to
// BeginStatusLine, ProgressStart and ProgressDone and write their own words
// with ConsoleWrite; ProgressUpdate never shows in quiet mode. PollEscape
// always polls. A thread that records its console steps (platform/
// console_journal.h) records every one of these instead, and never polls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int16_t kFirstStatusRow = 4;
inline constexpr int kOutputWindowBottom = 24;
inline constexpr uint32_t kProgressInterval = 500;  // ms between percentages
// A percentage that would start beyond this column goes to a line of its own.
inline constexpr int kLastProgressColumn = 70;

enum class WhenQuiet { Silent, Shown };

// Milliseconds from a monotonic clock (a run across midnight keeps a true
// time). The value wraps after 49 days: take differences, never compare.
uint32_t ClockMs();
// Tests fix the clock; a negative value gives the real clock back.
void SetClockForTest(int64_t ms);

// "[m minutes, ]s seconds." for a time in milliseconds.
std::string ElapsedText(uint32_t ms);
void WriteElapsed(uint32_t ms);

// A step's own words (" Scanning, "), written unless quiet.
void StatusWrite(std::string_view text);
void StatusWriteLine(std::string_view text = {});

void SetFrameLabel();
// SetFrameLabel for output frame `index` (0-based) of `count`.
void LabelOutputFrame(uint32_t index, uint32_t count);
void BeginStatusLine(WhenQuiet whenQuiet = WhenQuiet::Silent);
void ProgressStart(WhenQuiet whenQuiet = WhenQuiet::Silent);
// row of rows done: the rounded percentage, when 500 ms have passed since the
// last one any step wrote and it is new and below 100.
void ProgressUpdate(uint32_t row, uint32_t rows);
void ProgressDone(WhenQuiet whenQuiet = WhenQuiet::Silent);
// Reads the pending keys; ESC ends the run with "Halted by <ESC> key.".
void PollEscape();
// The "Creating ..." line at StatusTop; the frame lines scroll below it.
void OpenStatusLine(std::string_view openingText);
// Replaces it by closingText + " time: " + the time since startTime, which
// stays above all later output: StatusTop moves down one row.
void CloseStatusLine(std::string_view closingText, uint32_t startTime);
// Back to the start-of-run state, with the real clock (tests).
void ResetConsoleMessages();
// The first row of the output window (the run moves it below the banner).
void SetStatusTop(int16_t row);
int16_t StatusTopRow();
// The label of the current output frame, " (n of m)", and the last
// percentage written for the current step.
const std::string& FrameLabelText();
int16_t LastPercentShown();
// The clock of the last percentage any step wrote.
uint32_t LastProgressClock();
