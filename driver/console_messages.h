// Progress on the console: the frame label, step percentages rewritten at
// most every 500 ms, the status lines of created files, elapsed times and the
// ESC check. Quiet mode is checked by the callers, not here, except where
// noted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

extern int16_t StatusTop;             // first row of the output window
extern std::string FrameNumberText;   // current output frame, 1-based
extern std::string FrameTotalText;    // number of output frames
extern std::string FrameLabel;
extern bool LabelPending;

inline constexpr int kOutputWindowBottom = 24;
inline constexpr uint32_t kProgressInterval = 500;  // ms between percentages

// Milliseconds from a monotonic clock (a run across midnight keeps a true time).
uint32_t ClockMs();
// Tests fix the clock; a negative value gives the real clock back.
void SetClockForTest(int64_t ms);

void WriteElapsed(uint32_t ms);
std::string ElapsedText(uint32_t ms);

void SetFrameLabel();
void BeginStatusLine();
void ProgressStart();
void ProgressUpdate(uint32_t row, uint32_t rows);
void ProgressDone();
void PollEscape();
void OpenStatusLine(std::string_view openingText);
void CloseStatusLine(std::string_view closingText, uint32_t startTime);
// Back to the start-of-run state (tests).
void ResetConsoleMessages();
