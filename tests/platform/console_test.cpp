// The log back end: each line written once with its final content, no escape
// codes, no keys.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Runs the log back end on two memory streams, so a test can read what has been written so far
// while the console is still running.
class ConsoleLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = open_memstream(&outData_, &outSize_);
    err_ = open_memstream(&errData_, &errSize_);
    ASSERT_NE(out_, nullptr);
    ASSERT_NE(err_, nullptr);
    ConsoleStartLog(out_, err_);
  }
  // The order matters: ConsoleStop still writes a pending line to the streams, and closing a
  // stream may move its buffer, so the buffers are freed last.
  void TearDown() override {
    ConsoleStop();
    std::fclose(out_);
    std::fclose(err_);
    std::free(outData_);
    std::free(errData_);
  }
  std::string Out() {
    // A memory stream updates its data pointer and size only when flushed or closed; without this
    // the string would be built from old values.
    std::fflush(out_);
    return std::string(outData_, outSize_);
  }
  std::string Err() {
    std::fflush(err_);
    return std::string(errData_, errSize_);
  }

  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
  char* outData_ = nullptr;
  size_t outSize_ = 0;
  char* errData_ = nullptr;
  size_t errSize_ = 0;
};

TEST_F(ConsoleLogTest, PercentageRewrittenInPlaceShowsOnlyItsFinalValue) {
  ConsoleSetWindow(1, 4, kScreenColumns, 24);
  ConsoleWrite(" (1 of 3) Reading PIC1.TGA, ");
  // Columns and rows count from 1, so after the 28 characters above the cursor is at column 29.
  // Each percentage is at least as long as the one before, so no old characters are left behind
  // it.
  int column = ConsoleColumn();
  int row = ConsoleRow();
  ConsoleWrite("0%");
  for (const char* percent : {"5%", "45%", "99%", "100%"}) {
    ConsoleGotoXY(column, row);
    ConsoleWrite(percent);
  }
  EXPECT_EQ(Out(), "");
  ConsoleWriteLine();
  EXPECT_EQ(Out(), " (1 of 3) Reading PIC1.TGA, 100%\n");
}

// Text stays pending until something ends its line, and each case is one such event. Even an error
// report with empty text counts.
TEST_F(ConsoleLogTest, LineIsWrittenOnceWhenItEnds) {
  struct Case {
    const char* Name;
    std::function<void()> EndLine;
  };
  const Case cases[] = {
      {"line end", [] { ConsoleWriteLine(); }},
      {"move to another row", [] { ConsoleGotoXY(1, ConsoleRow() + 1); }},
      {"window set", [] { ConsoleSetWindow(1, 5, kScreenColumns, 24); }},
      {"window cleared", [] { ConsoleClearWindow(); }},
      {"screen cleared", [] { ConsoleClearScreen(); }},
      {"error report", [] { ConsoleWriteError(""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ConsoleStartLog(out_, err_);
    // The streams keep the output of earlier cases, so each case compares with what was there when
    // it began.
    std::string before = Out();
    ConsoleWrite("abc");
    EXPECT_EQ(Out(), before);
    c.EndLine();
    EXPECT_EQ(Out(), before + "abc\n");
    // Nothing is left to write a second time.
    ConsoleClearScreen();
    EXPECT_EQ(Out(), before + "abc\n");
  }
}

// Moves and clears end a line only if it holds text. ConsoleWriteLine ends one even when it is
// empty, hence the blank lines in the result.
TEST_F(ConsoleLogTest, ClearingWritesNothingButAnEmptyLineIsALine) {
  ConsoleClearScreen();
  ConsoleSetWindow(1, 4, kScreenColumns, 24);
  ConsoleClearWindow();
  ConsoleGotoXY(10, 7);
  ConsoleGotoXY(1, 8);
  EXPECT_EQ(Out(), "");
  ConsoleWriteLine();
  ConsoleWriteLine("x");
  ConsoleWriteLine();
  EXPECT_EQ(Out(), "\nx\n\n");
}

// "XY" at column 3 turns "abcdef" into "abXYef", then "1234" at column 5 replaces "ef" and runs
// on. Column 11 on an empty line is reached with ten spaces.
TEST_F(ConsoleLogTest, WritingAtAColumnOverwritesOrPadsTheLine) {
  ConsoleWrite("abcdef");
  ConsoleGotoXY(3, ConsoleRow());
  ConsoleWrite("XY");
  ConsoleGotoXY(5, ConsoleRow());
  ConsoleWriteLine("1234");
  ConsoleGotoXY(11, ConsoleRow());
  ConsoleWriteLine("indented");
  EXPECT_EQ(Out(), "abXY1234\n          indented\n");
}

TEST_F(ConsoleLogTest, CursorFollowsTheTextAndTheWindowScrolls) {
  ConsoleSetWindow(1, 4, kScreenColumns, 24);
  EXPECT_EQ(ConsoleColumn(), 1);
  EXPECT_EQ(ConsoleRow(), 4);
  ConsoleWrite("abc");
  EXPECT_EQ(ConsoleColumn(), 4);
  ConsoleWriteLine();
  EXPECT_EQ(ConsoleColumn(), 1);
  EXPECT_EQ(ConsoleRow(), 5);
  // The cursor starts at row 5, so 19 lines bring it to row 24 and the other 11 scroll.
  for (int i = 0; i < 30; ++i) ConsoleWriteLine("line");
  EXPECT_EQ(ConsoleRow(), 24);  // the bottom row of the window; the window scrolled
  ConsoleClearWindow();
  EXPECT_EQ(ConsoleRow(), 4);
  ConsoleClearScreen();
  EXPECT_EQ(ConsoleRow(), 1);
}

TEST_F(ConsoleLogTest, LongLinesAreKeptWhole) {
  std::string path = "frames/" + std::string(200, 'p') + ".tga";
  ConsoleWrite("Creating " + path);
  // The column goes on counting past the screen width instead of wrapping: 9 characters, a path of
  // 211 and 1 make 221.
  EXPECT_EQ(ConsoleColumn(), static_cast<int>(9 + path.size() + 1));
  ConsoleWriteLine("...");
  EXPECT_EQ(Out(), "Creating " + path + "...\n");
}

TEST_F(ConsoleLogTest, NeverWritesEscapeCodes) {
  ConsoleClearScreen();
  ConsoleWriteLine("banner");
  ConsoleSetWindow(1, 4, kScreenColumns, 24);
  ConsoleClearWindow();
  // Each control character becomes one "?", so the columns still agree with the text; the rest of
  // the escape sequence stays as plain characters.
  ConsoleWrite("name\x1b[2J\tend\rx");
  ConsoleGotoXY(3, 9);
  ConsoleWriteLine("z");
  ConsoleWriteError("bad\x1b name\n");
  EXPECT_EQ(Out(), "banner\nname?[2J?end?x\n  z\n");
  EXPECT_EQ(Err(), "bad? name\n");
}

TEST_F(ConsoleLogTest, LineEndsInsideTextEndTheLine) {
  ConsoleWrite("one\ntwo\n\nthree");
  EXPECT_EQ(Out(), "one\ntwo\n\n");
  // Stopping ends the last line too, so text without a line end is not lost.
  ConsoleStop();
  EXPECT_EQ(Out(), "one\ntwo\n\nthree\n");
}

TEST_F(ConsoleLogTest, NoKeyIsEverPending) {
  EXPECT_EQ(CurrentConsoleMode(), ConsoleMode::Log);
  EXPECT_FALSE(ConsoleKeyPressed());
  EXPECT_EQ(ConsoleReadKey(), 0);  // returns at once
}

TEST_F(ConsoleLogTest, ErrorReportFollowsThePendingLine) {
  ConsoleStartLog(out_, out_);  // one stream shows the order
  ConsoleWrite(" (2 of 5) Reading BAD.TGA, 0%");
  // The pending line is ended first, so the line end that opens the message gives a blank line
  // between the two.
  ConsoleWriteError("\nERROR: File truncated?\n");
  EXPECT_EQ(Out(), " (2 of 5) Reading BAD.TGA, 0%\n\nERROR: File truncated?\n");
}

}  // namespace
