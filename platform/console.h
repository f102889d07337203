// The text console: an 80 x 25 screen with a scrolling output window.
//
// Two back ends, chosen by ConsoleStart:
//  - terminal (stdout is a terminal): ANSI cursor addressing, a scroll region
//    for the window, keys read from stdin without echo or line buffering;
//  - log (anything else, or a terminal after ConsoleUsePlainLines): no escape
//    codes at all. The console keeps the current line and writes it once,
//    when the line ends or the cursor leaves its row, with its final content.
//    Clearing writes nothing. Keys come only from a terminal that was started.
// Coordinates are 1-based screen columns and rows. The terminal back end wraps
// at column 80; the log back end keeps a line whole, so its column can pass 80.
// Control characters in text are shown as "?" (a line end ends the line).
#pragma once

#include <cstdio>
#include <string_view>

enum class ConsoleMode { Terminal, Log };

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kEscapeKey = 27;

// Picks the back end from stdout and, for the terminal, switches stdin to
// unbuffered key reading. Registers the restore with the end-of-process hooks.
void ConsoleStart();
// Log back end writing to the given streams (tests).
void ConsoleStartLog(std::FILE* out, std::FILE* err);
// Keeps reading keys from the terminal but writes plain lines, as the log
// back end does: no cursor addressing, clearing or scroll region, so the
// screen stays as it was found (a quiet run). Nothing changes on the log back
// end.
void ConsoleUsePlainLines();
// Commits the pending line and gives the terminal its settings back; the
// console is then the log back end on stdout, as before any start.
void ConsoleStop();

ConsoleMode CurrentConsoleMode();
// True when both stdin and stdout are terminals (the help screen pages then).
bool ConsoleIsInteractive();

void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text = {});
// A line of its own: the current line is ended first unless it is empty.
void ConsoleWriteOwnLine(std::string_view text);
// Where the cursor is: only the console's own thread asks (another thread
// records its steps, see console_journal.h).
int ConsoleColumn();
int ConsoleRow();
void ConsoleGotoXY(int column, int row);
// Restricts output to a rectangle and puts the cursor at its top-left corner.
void ConsoleSetWindow(int left, int top, int right, int bottom);
// Clears the window and puts the cursor at its top-left corner.
void ConsoleClearWindow();
// Clears the whole screen; the window becomes the whole screen.
void ConsoleClearScreen();

bool ConsoleKeyPressed();
// Waits for a key and returns its code. Keys that send a sequence (arrows,
// function keys) give 0; so does the log back end, and a terminal whose input
// has ended, without waiting.
int ConsoleReadKey();

// Reports that end a run go to standard error: the pending line is committed
// and stdout flushed first, so the order stays right on a terminal. The text
// is written as it stands, line ends included.
void ConsoleWriteError(std::string_view text);
void ConsoleFlush();
