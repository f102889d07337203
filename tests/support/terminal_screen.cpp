/*
 * Plays a stream of terminal bytes onto a grid of characters and reads the result back as text.
 * PlayOnScreen splits the bytes into characters, line controls and escape sequences and hands them
 * to the helpers, which change only the TerminalScreen passed in. Cursor and margins count from 1
 * while Rows counts from 0, hence the "- 1" at each access. Input the model does not know is added
 * to Unknown rather than stopping the playback, so a test can check that field as well.
 */
#include "support/terminal_screen.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Moves only the rows inside the scroll region. With Top 2 and Bottom 4, rows 3 and 4 move to 2
// and 3, row 4 becomes blank, and the rest stay put.
void ScrollUp(TerminalScreen& screen) {
  for (int row = screen.Top; row < screen.Bottom; ++row) screen.Rows[row - 1] = screen.Rows[row];
  screen.Rows[screen.Bottom - 1] = std::string(kColumns, ' ');
}

// Scrolling happens only on the region's bottom row. Below the region the cursor moves down and
// stops at row 25 without scrolling. The column is kept; going back to column 1 takes a '\r'.
void LineFeed(TerminalScreen& screen) {
  screen.WrapPending = false;
  if (screen.Row == screen.Bottom) ScrollUp(screen);
  else if (screen.Row < kRows) ++screen.Row;
}

// Wrapping is delayed: the 80th character leaves the cursor on column 80, and only an 81st moves
// to the next row. A full row followed by "\r\n" therefore advances one row, not two.
void PutCharacter(TerminalScreen& screen, char c) {
  if (screen.WrapPending) {
    screen.Column = 1;
    LineFeed(screen);
  }
  screen.Rows[screen.Row - 1][screen.Column - 1] = c;
  if (screen.Column == kColumns) screen.WrapPending = true;
  else ++screen.Column;
}

// The numbers of a control sequence; an empty one is 0 (the default).
std::vector<int> Parameters(std::string_view text) {
  // The list starts with one 0, so it is never empty and callers may read numbers[0]. "12;40"
  // gives 12 and 40, ";5" gives 0 and 5. The text may hold only digits and semicolons.
  std::vector<int> numbers{0};
  for (char c : text) {
    if (c == ';') numbers.push_back(0);
    else numbers.back() = numbers.back() * 10 + (c - '0');
  }
  return numbers;
}

// A missing number and a 0 both take the fallback, so "ESC[H" goes to row 1, column 1 and
// "ESC[0;5H" to row 1, column 5.
int OrDefault(const std::vector<int>& numbers, size_t index, int fallback) {
  return index < numbers.size() && numbers[index] > 0 ? numbers[index] : fallback;
}

void ControlSequence(TerminalScreen& screen, std::string_view parameters, char final) {
  std::vector<int> numbers = Parameters(parameters);
  screen.WrapPending = false;
  switch (final) {
    case 'H':
      screen.Row = std::min(OrDefault(numbers, 0, 1), kRows);
      screen.Column = std::min(OrDefault(numbers, 1, 1), kColumns);
      break;
    case 'r': {  // a new scroll region sends the cursor home; a terminal ignores a bad one
      int top = OrDefault(numbers, 0, 1);
      // The bottom is cut to the screen before the check: "3;40" gives rows 3 to 25, while "30;40"
      // becomes 30 to 25 and is refused, leaving region and cursor alone.
      int bottom = std::min(OrDefault(numbers, 1, kRows), kRows);
      if (top >= bottom) {
        screen.Unknown += "ESC[" + std::string(parameters) + "r ";
        break;
      }
      screen.Top = top;
      screen.Bottom = bottom;
      screen.Row = 1;
      screen.Column = 1;
      break;
    }
    case 'K':
      if (numbers[0] == 2) screen.Rows[screen.Row - 1] = std::string(kColumns, ' ');
      else screen.Unknown += "ESC[" + std::string(parameters) + "K ";
      break;
    case 'J':
      if (numbers[0] == 2) std::fill(screen.Rows.begin(), screen.Rows.end(), std::string(kColumns, ' '));
      else screen.Unknown += "ESC[" + std::string(parameters) + "J ";
      break;
    default:
      screen.Unknown += "ESC[" + std::string(parameters) + final + " ";
  }
}

}  // namespace

TerminalScreen NewTerminalScreen() {
  TerminalScreen screen;
  // Rows must have their full size before anything is played, as the drawing code indexes them
  // without checking.
  screen.Rows.assign(kRows, std::string(kColumns, ' '));
  return screen;
}

TerminalScreen ScreenWithLines(const std::vector<std::string>& lines) {
  TerminalScreen screen = NewTerminalScreen();
  for (const std::string& line : lines) PlayOnScreen(screen, line + "\r\n");
  return screen;
}

void PlayOnScreen(TerminalScreen& screen, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r') {
      screen.Column = 1;
      screen.WrapPending = false;
    } else if (c == '\n') {
      LineFeed(screen);
    } else if (c == '\x1b' && i + 1 < bytes.size() && (bytes[i + 1] == '7' || bytes[i + 1] == '8')) {
      if (bytes[i + 1] == '7') {
        screen.SavedColumn = screen.Column;
        screen.SavedRow = screen.Row;
      } else {
        screen.Column = screen.SavedColumn;
        screen.Row = screen.SavedRow;
        screen.WrapPending = false;
      }
      ++i;
    } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Finds the first byte that is neither digit nor semicolon, which names the command. Nothing
      // is carried over to a later call, so a sequence has to arrive whole in one call.
      size_t end = i + 2;
      while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) ++end;
      if (end == bytes.size()) {
        screen.Unknown += "unfinished ESC[ ";
        return;
      }
      ControlSequence(screen, bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end;
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      PutCharacter(screen, c);
    } else {
      screen.Unknown += "byte " + std::to_string(static_cast<unsigned char>(c)) + " ";
    }
  }
}

std::string ScreenRowText(const TerminalScreen& screen, int row) {
  std::string text = screen.Rows[row - 1];
  // On a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool CursorOnFreshLine(const TerminalScreen& screen) {
  if (screen.Column != 1 || screen.WrapPending) return false;
  for (int row = screen.Row; row <= kRows; ++row)
    if (!ScreenRowText(screen, row).empty()) return false;
  return true;
}

std::string ScreenText(const TerminalScreen& screen) {
  std::string text;
  for (int row = 1; row <= kRows; ++row) text += ScreenRowText(screen, row) + "\n";
  text += "cursor at column " + std::to_string(screen.Column) + ", row " + std::to_string(screen.Row) + "\n";
  return text;
}
