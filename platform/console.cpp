// The console front: picks the back end, keeps the cursor and the window for
// both, and sends each operation to the back end that runs.
#include "platform/console.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/console_backend.h"
#include "platform/console_journal.h"
#include "platform/process_end.h"

ConsoleCursorState ConsoleCursor;

namespace {

// Log lines are kept whole however long they are; a cursor move far to the
// right is still bounded so that it cannot make a huge line of spaces.
constexpr int kLogColumnLimit = 1 << 16;

ConsoleMode Mode = ConsoleMode::Log;
std::FILE* ErrorStream = nullptr;  // nullptr: stderr
bool EndHookRegistered = false;

std::FILE* ErrorOut() { return ErrorStream != nullptr ? ErrorStream : stderr; }

// Runs from EndProcess and from the signal handlers: async-signal-safe only.
void PutConsoleRightAtEnd() {
  TerminalRestoreAtEnd();
  LogCommitAtEnd();
}

void RegisterEndHook() {
  if (EndHookRegistered) return;
  AtProcessEnd(PutConsoleRightAtEnd);
  EndHookRegistered = true;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A control character would move the real cursor behind the tracked one, and
// an escape byte in a file name would be a command to the terminal: they are
// shown as "?". Line ends are kept; the callers split on them.
std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (c != '\n' && IsControl(c)) c = '?';
  return shown;
}

void WriteSegment(std::string_view segment) {
  if (segment.empty()) return;
  if (Mode == ConsoleMode::Terminal) TerminalWrite(segment);
  else LogWrite(segment);
}

void LineEnd() {
  if (Mode == ConsoleMode::Terminal) TerminalLineEnd();
  else LogLineEnd();
}

void CommitPendingLine() {
  if (Mode == ConsoleMode::Log) LogCommitLine();
}

}  // namespace

void AdvanceConsoleRow() {
  ConsoleCursor.Column = ConsoleCursor.Left;
  if (ConsoleCursor.Row == ConsoleCursor.Bottom) return;  // the window scrolls
  if (ConsoleCursor.Row < kScreenRows) ++ConsoleCursor.Row;
}

void ConsoleStart() {
  ConsoleStop();
  ConsoleCursor = ConsoleCursorState{};
  ErrorStream = nullptr;
  if (isatty(STDOUT_FILENO)) {
    Mode = ConsoleMode::Terminal;
    LogStart(stdout, -1);
    TerminalStart();
  } else {
    Mode = ConsoleMode::Log;
    LogStart(stdout, STDOUT_FILENO);
  }
  RegisterEndHook();
}

void ConsoleStartLog(std::FILE* out, std::FILE* err) {
  ConsoleStop();
  ConsoleCursor = ConsoleCursorState{};
  Mode = ConsoleMode::Log;
  LogStart(out, -1);
  ErrorStream = err;
}

// The terminal stays started for its keys; its end hook has nothing to undo
// on the screen, since no region was ever set.
void ConsoleUsePlainLines() {
  if (Mode != ConsoleMode::Terminal) return;
  TerminalFlush();
  Mode = ConsoleMode::Log;
  LogStart(stdout, STDOUT_FILENO);
}

// Leaves the console as it is before any start: the log back end on stdout.
// The terminal may run under either back end (see ConsoleUsePlainLines).
void ConsoleStop() {
  LogCommitLine();
  LogFlush();
  TerminalStop();
  Mode = ConsoleMode::Log;
  LogStart(stdout, -1);
  ErrorStream = nullptr;
}

ConsoleMode CurrentConsoleMode() { return Mode; }

bool ConsoleIsInteractive() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void ConsoleWrite(std::string_view text) {
  if (RecordConsoleStep([shown = std::string(text)] { ConsoleWrite(shown); })) return;
  std::string shown = Printable(text);
  std::string_view rest = shown;
  for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    WriteSegment(rest.substr(0, end));
    LineEnd();
    rest.remove_prefix(end + 1);
  }
  WriteSegment(rest);
}

void ConsoleWriteLine(std::string_view text) {
  if (RecordConsoleStep([shown = std::string(text)] { ConsoleWriteLine(shown); })) return;
  ConsoleWrite(text);
  LineEnd();
}

void ConsoleWriteOwnLine(std::string_view text) {
  if (RecordConsoleStep([shown = std::string(text)] { ConsoleWriteOwnLine(shown); })) return;
  if (ConsoleCursor.Column > 1) LineEnd();
  ConsoleWriteLine(text);
}

int ConsoleColumn() { return ConsoleCursor.Column; }

int ConsoleRow() { return ConsoleCursor.Row; }

void ConsoleGotoXY(int column, int row) {
  if (RecordConsoleStep([=] { ConsoleGotoXY(column, row); })) return;
  int previousRow = ConsoleCursor.Row;
  ConsoleCursor.Row = std::clamp(row, 1, kScreenRows);
  if (Mode == ConsoleMode::Terminal) {
    ConsoleCursor.Column = std::clamp(column, 1, kScreenColumns);
    TerminalMoveCursor();
  } else {
    ConsoleCursor.Column = std::clamp(column, 1, kLogColumnLimit);
    LogMoveCursor(previousRow);
  }
}

void ConsoleSetWindow(int left, int top, int right, int bottom) {
  if (RecordConsoleStep([=] { ConsoleSetWindow(left, top, right, bottom); })) return;
  ConsoleCursor.Left = std::clamp(left, 1, kScreenColumns);
  ConsoleCursor.Right = std::clamp(right, ConsoleCursor.Left, kScreenColumns);
  ConsoleCursor.Top = std::clamp(top, 1, kScreenRows);
  ConsoleCursor.Bottom = std::clamp(bottom, ConsoleCursor.Top, kScreenRows);
  ConsoleCursor.Column = ConsoleCursor.Left;
  ConsoleCursor.Row = ConsoleCursor.Top;
  if (Mode == ConsoleMode::Terminal) TerminalSetWindow();
  else LogCommitLine();
}

void ConsoleClearWindow() {
  if (RecordConsoleStep([] { ConsoleClearWindow(); })) return;
  ConsoleCursor.Column = ConsoleCursor.Left;
  ConsoleCursor.Row = ConsoleCursor.Top;
  if (Mode == ConsoleMode::Terminal) TerminalClearWindow();
  else LogCommitLine();
}

void ConsoleClearScreen() {
  if (RecordConsoleStep([] { ConsoleClearScreen(); })) return;
  ConsoleCursor = ConsoleCursorState{};
  if (Mode == ConsoleMode::Terminal) TerminalClearScreen();
  else LogCommitLine();
}

bool ConsoleKeyPressed() { return TerminalKeyPressed(); }

int ConsoleReadKey() { return TerminalReadKey(); }

void ConsoleWriteError(std::string_view text) {
  if (RecordConsoleStep([shown = std::string(text)] { ConsoleWriteError(shown); })) return;
  CommitPendingLine();
  ConsoleFlush();
  std::string shown = Printable(text);
  std::fwrite(shown.data(), 1, shown.size(), ErrorOut());
  std::fflush(ErrorOut());
}

void ConsoleFlush() {
  if (RecordConsoleStep([] { ConsoleFlush(); })) return;
  if (Mode == ConsoleMode::Terminal) TerminalFlush();
  else LogFlush();
}
