// A small model of the terminal the console writes to: an 80 x 25 screen that
// plays the bytes a program sent to a pseudo-terminal, so tests can look at
// what a person would see and where the cursor is left. It knows the
// sequences a plain text terminal obeys (cursor address, scroll region,
// erase line and screen, save and restore cursor) and reports any other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TerminalScreen {
  std::vector<std::string> Rows;  // 25 rows of 80 characters
  int Column = 1;                 // 1-based cursor
  int Row = 1;
  bool WrapPending = false;       // the last column was written; the next character wraps
  int Top = 1;                    // scroll region
  int Bottom = 25;
  int SavedColumn = 1;
  int SavedRow = 1;
  std::string Unknown;            // bytes or sequences the model does not know
};

TerminalScreen NewTerminalScreen();
// Writes the given lines at the top, the cursor on the row below them, as a
// shell leaves the screen after printing them.
TerminalScreen ScreenWithLines(const std::vector<std::string>& lines);
void PlayOnScreen(TerminalScreen& screen, std::string_view bytes);
// The row's text without its trailing spaces.
std::string ScreenRowText(const TerminalScreen& screen, int row);
// The cursor stands at the start of a row, with nothing on it or below it.
bool CursorOnFreshLine(const TerminalScreen& screen);
// The rows' texts, trailing spaces cut, one per line (for failure messages).
std::string ScreenText(const TerminalScreen& screen);
