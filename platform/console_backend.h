// Shared by the console front (console.cpp) and its two back ends; nothing
// else includes this.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/console.h"

// The cursor and the output window in 1-based screen coordinates. The front
// keeps them for both back ends, so callers see one behaviour whichever runs.
// In the terminal back end Column may be Right + 1: the line is full and the
// next character goes to the start of the next row (as a terminal's own
// pending wrap behaves).
struct ConsoleCursorState {
  int Column = 1;
  int Row = 1;
  int Left = 1;
  int Top = 1;
  int Right = kScreenColumns;
  int Bottom = kScreenRows;
};

extern ConsoleCursorState ConsoleCursor;

// Moves the cursor to the window's left edge one row down; on the window's
// bottom row the window scrolls and the row stays.
void AdvanceConsoleRow();

// Terminal back end: writes escape sequences to stdout, reads keys from stdin.
void TerminalStart();
void TerminalStop();
void TerminalWrite(std::string_view text);
void TerminalLineEnd();
void TerminalMoveCursor();  // to ConsoleCursor's position
void TerminalSetWindow();   // to ConsoleCursor's window; cursor at its top-left
void TerminalClearWindow();
void TerminalClearScreen();
bool TerminalKeyPressed();
int TerminalReadKey();
void TerminalFlush();
// Async-signal-safe: terminal settings back, scroll region reset.
void TerminalRestoreAtEnd();

// Log back end: keeps the current line and writes it once when it ends.
// endDescriptor: where LogCommitAtEnd writes the pending line (-1: nowhere).
void LogStart(std::FILE* out, int endDescriptor);
void LogWrite(std::string_view text);
void LogLineEnd();
// The cursor moved to (column, row) of ConsoleCursor; a new row ends the line.
void LogMoveCursor(int previousRow);
// Writes the pending line, if anything was written to it, with a line end.
void LogCommitLine();
void LogFlush();
// Async-signal-safe: writes the pending line straight to the descriptor.
void LogCommitAtEnd();
