// The terminal back end: ANSI cursor addressing on stdout, the output window
// as a scroll region, keys from stdin without echo or line buffering. The
// cursor is tracked by the front, never asked of the terminal.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/console_backend.h"

namespace {

// Save the cursor, reset the scroll region (which sends the cursor home),
// put the cursor back.
constexpr char kResetSequence[] = "\x1b" "7" "\x1b[r" "\x1b" "8";
constexpr char kWholeScreenRegion[] = "\x1b[r";
constexpr char kEraseLine[] = "\x1b[2K";
constexpr char kEraseScreen[] = "\x1b[2J";
// The rest of a terminal's key sequence (an arrow, a function key) arrives
// within this time after its escape byte; a lone ESC has nothing after it.
constexpr int kKeySequenceWaitMs = 30;
constexpr int kKeySequenceReads = 8;

volatile sig_atomic_t Active = 0;
volatile sig_atomic_t SettingsSaved = 0;
// A scroll region other than the whole screen may be in force: the end puts
// the whole screen back. A run that never set one sends nothing at its end.
volatile sig_atomic_t RegionSet = 0;
termios SavedSettings{};
bool KeysFromTerminal = false;

void Send(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

std::string CursorAddress(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string TrackedCursorAddress() { return CursorAddress(ConsoleCursor.Column, ConsoleCursor.Row); }

// CR LF scrolls the region when the cursor is on its bottom row.
void AppendLineEnd(std::string& out) {
  out += "\r\n";
  AdvanceConsoleRow();
  if (ConsoleCursor.Left != 1) out += TrackedCursorAddress();
}

bool InputWithin(int milliseconds) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, milliseconds) > 0 && (input.revents & POLLIN) != 0;
}

void DiscardKeySequence() {
  char rest[64];
  for (int i = 0; i < kKeySequenceReads && InputWithin(0); ++i)
    if (read(STDIN_FILENO, rest, sizeof rest) <= 0) return;
}

}  // namespace

void TerminalStart() {
  Active = 1;
  RegionSet = 0;
  KeysFromTerminal = false;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &SavedSettings) != 0) return;
  SettingsSaved = 1;
  termios keys = SavedSettings;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_cc[VMIN] = 0;  // a read never waits: ConsoleReadKey polls first
  keys.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0) KeysFromTerminal = true;
}

void TerminalStop() {
  std::fflush(stdout);
  TerminalRestoreAtEnd();
  KeysFromTerminal = false;
}

void TerminalRestoreAtEnd() {
  if (!Active) return;
  Active = 0;
  if (SettingsSaved) tcsetattr(STDIN_FILENO, TCSANOW, &SavedSettings);
  SettingsSaved = 0;
  if (!RegionSet) return;
  RegionSet = 0;
  ssize_t ignored = write(STDOUT_FILENO, kResetSequence, sizeof kResetSequence - 1);
  (void)ignored;
}

// Column counts characters, not bytes: UTF-8 continuation bytes take no
// column. A full line wraps before its next character, not after its last.
void TerminalWrite(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continuation) {
      if (ConsoleCursor.Column > ConsoleCursor.Right) AppendLineEnd(out);
      ++ConsoleCursor.Column;
    }
    out += c;
  }
  Send(out);
}

void TerminalLineEnd() {
  std::string out;
  AppendLineEnd(out);
  Send(out);
}

void TerminalMoveCursor() { Send(TrackedCursorAddress()); }

void TerminalSetWindow() {
  bool wholeScreen = ConsoleCursor.Top == 1 && ConsoleCursor.Bottom == kScreenRows;
  // Marked before the bytes go out: a signal in between still resets.
  RegionSet = 1;
  std::string out;
  if (wholeScreen) {
    out = kWholeScreenRegion;  // also right on a terminal with fewer rows
  } else {
    out = "\x1b[" + std::to_string(ConsoleCursor.Top) + ";" + std::to_string(ConsoleCursor.Bottom) + "r";
  }
  out += TrackedCursorAddress();
  Send(out);
  if (wholeScreen) RegionSet = 0;
}

void TerminalClearWindow() {
  bool wholeRows = ConsoleCursor.Left == 1 && ConsoleCursor.Right == kScreenColumns;
  std::string blank(static_cast<size_t>(ConsoleCursor.Right - ConsoleCursor.Left + 1), ' ');
  std::string out;
  for (int row = ConsoleCursor.Top; row <= ConsoleCursor.Bottom; ++row) {
    out += CursorAddress(ConsoleCursor.Left, row);
    out += wholeRows ? std::string(kEraseLine) : blank;
  }
  out += TrackedCursorAddress();
  Send(out);
}

void TerminalClearScreen() {
  std::string out = kWholeScreenRegion;
  out += kEraseScreen;
  out += TrackedCursorAddress();
  Send(out);
  RegionSet = 0;
}

bool TerminalKeyPressed() { return KeysFromTerminal && InputWithin(0); }

// An escape byte followed at once by more bytes is a key sequence (arrows,
// function keys): it is read whole and reported as 0, so that only the ESC
// key itself gives 27. The end of input gives 0 and no key is pending after.
int TerminalReadKey() {
  if (!KeysFromTerminal) return 0;
  std::fflush(stdout);
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((input.revents & POLLIN) == 0) break;  // hang-up or error: no key will come
    unsigned char key = 0;
    ssize_t n = read(STDIN_FILENO, &key, 1);
    if (n == 1) {
      if (key == kEscapeKey && InputWithin(kKeySequenceWaitMs)) {
        DiscardKeySequence();
        return 0;
      }
      return key;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    break;
  }
  KeysFromTerminal = false;
  return 0;
}

void TerminalFlush() { std::fflush(stdout); }
