// The log back end, for a pipe, a file or CI: no escape codes. The current
// line is kept in memory and written once, when it ends, so a percentage
// rewritten in place shows only its last value. Lines are kept whole, however
// long; the column is a byte position in the line.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/console_backend.h"

namespace {

std::FILE* Out = nullptr;  // nullptr: stdout
int EndDescriptor = -1;
std::string Line;
// Set while Line changes, so that a signal arriving then leaves it alone.
volatile sig_atomic_t LineBusy = 0;

std::FILE* LogOut() { return Out != nullptr ? Out : stdout; }

// Each line is flushed as it is written: the stream's buffer is then empty
// between operations, and LogCommitAtEnd can write behind it in order.
void WriteLineOut() {
  LineBusy = 1;
  Line += '\n';
  std::fwrite(Line.data(), 1, Line.size(), LogOut());
  std::fflush(LogOut());
  Line.clear();
  LineBusy = 0;
}

}  // namespace

void LogStart(std::FILE* out, int endDescriptor) {
  LineBusy = 1;
  Out = out;
  EndDescriptor = endDescriptor;
  Line.clear();
  LineBusy = 0;
}

// Writes over the line from the cursor's column, padding with spaces when the
// cursor stands beyond the line's end.
void LogWrite(std::string_view text) {
  LineBusy = 1;
  size_t at = static_cast<size_t>(ConsoleCursor.Column - 1);
  if (Line.size() < at) Line.resize(at, ' ');
  Line.replace(at, std::min(text.size(), Line.size() - at), text);
  ConsoleCursor.Column += static_cast<int>(text.size());
  LineBusy = 0;
}

void LogLineEnd() {
  WriteLineOut();
  AdvanceConsoleRow();
}

void LogMoveCursor(int previousRow) {
  if (ConsoleCursor.Row != previousRow) LogCommitLine();
}

void LogCommitLine() {
  if (!Line.empty()) WriteLineOut();
}

void LogFlush() { std::fflush(LogOut()); }

void LogCommitAtEnd() {
  if (EndDescriptor < 0 || LineBusy || Line.empty()) return;
  LineBusy = 1;
  ssize_t ignored = write(EndDescriptor, Line.data(), Line.size());
  ignored = write(EndDescriptor, "\n", 1);
  (void)ignored;
  Line.clear();  // written once, even when the hooks run twice; clear() never allocates
  LineBusy = 0;
}
