// Frame labels, step transcripts, the percentage throttle, elapsed times and
// status lines, seen through the log console.
#include "core/console_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/job_settings.h"
#include "platform/console.h"

namespace {

// Drives the frame labels, percentages, elapsed times and status lines against a console that logs
// into a memory stream, then compares the collected text or the reported state. The clock is set
// by hand, so the waits between percentages are exact. Message state, clock, console and quiet
// flag are shared by all calls, so the fixture sets them before a test and the steps inside a test
// build on one another. A usual step begins a line, writes its word, then starts, updates and
// finishes the percentage, after the frame's label has been set.
constexpr int64_t kStartClock = 100000;

class ConsoleMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream brings outData_ and outSize_ up to date only when it is flushed or closed, so
    // tests read them through Out().
    out_ = open_memstream(&outData_, &outSize_);
    ASSERT_NE(out_, nullptr);
    ConsoleStartLog(out_, out_);
    ResetConsoleMessages();
    SetClockForTest(kStartClock);
    JobSettings.Quiet = false;
    ConsoleSetWindow(1, StatusTopRow(), kScreenColumns, kOutputWindowBottom);
  }
  // The console stops before its stream is closed, and the buffer is freed last because fclose can
  // still write to it and move it.
  void TearDown() override {
    ConsoleStop();
    ResetConsoleMessages();
    JobSettings.Quiet = false;
    std::fclose(out_);
    std::free(outData_);
  }
  // The stream is not rewound, so this returns everything written since SetUp, not just the latest
  // lines.
  std::string Out() {
    std::fflush(out_);
    return std::string(outData_, outSize_);
  }
  // LabelOutputFrame takes a 0-based index, so "1" of "3" is passed as 0 and 3. The number must be
  // at least 1.
  static void StartFrame(const char* number, const char* total) {
    LabelOutputFrame(static_cast<uint32_t>(std::stoul(number)) - 1, static_cast<uint32_t>(std::stoul(total)));
  }
  // One step as the readers and the mapping report it, 600 ms per row.
  static void Step(std::string_view word, uint32_t rows) {
    BeginStatusLine();
    StatusWrite(word);
    ProgressStart();
    for (uint32_t row = 0; row < rows; ++row) {
      // 600 ms is longer than the 500 ms throttle, so no update is held back for time. Four rows
      // report 0, 25, 50 and 75 percent; the closing 100 comes from ProgressDone.
      SetClockForTest(ClockMs() + 600);
      ProgressUpdate(row, rows);
    }
    ProgressDone();
  }

  std::FILE* out_ = nullptr;
  char* outData_ = nullptr;
  size_t outSize_ = 0;
};

// Only a frame's first line carries the label; later lines are indented by its width, 9 columns
// for " (1 of 3)". The log shows just the final 100%, although Step also reports the values
// between.
TEST_F(ConsoleMessagesTest, FrameStepsTranscript) {
  StartFrame("1", "3");
  Step(" Reading PIC1.TGA, ", 4);
  Step(" Mapping, ", 4);
  BeginStatusLine();
  StatusWriteLine(" Shifting...");
  StartFrame("2", "3");
  Step(" Reading PIC2.TGA, ", 4);
  EXPECT_EQ(Out(),
            " (1 of 3) Reading PIC1.TGA, 100%\n"
            "          Mapping, 100%\n"
            "          Shifting...\n"
            " (2 of 3) Reading PIC2.TGA, 100%\n");
}

TEST_F(ConsoleMessagesTest, LabelPadsTheFrameNumberToTheTotalsWidth) {
  struct Case {
    const char* Number;
    const char* Total;
    const char* Label;
  };
  // The width comes from the digits of the total: 120 has three, so 7 becomes 007, while a total
  // of 9 leaves 1 unpadded.
  const Case cases[] = {
      {"1", "120", " (001 of 120)"},
      {"7", "120", " (007 of 120)"},
      {"120", "120", " (120 of 120)"},
      {"1", "9", " (1 of 9)"},
      {"10", "10", " (10 of 10)"},
  };
  for (const Case& c : cases) {
    StartFrame(c.Number, c.Total);
    EXPECT_EQ(FrameLabelText(), c.Label);
    // The label waits for the frame's first status line.
    BeginStatusLine();
    ConsoleWriteLine();
    // Out() still holds the labels of the earlier cases, so only its end is compared.
    EXPECT_TRUE(Out().ends_with(std::string(c.Label) + "\n")) << Out();
  }
}

TEST_F(ConsoleMessagesTest, PercentageBeyondColumn70GoesToAnIndentedLine) {
  const std::string label = " (1 of 3)";
  struct Case {
    int StartColumn;
    std::string Expected;
  };
  // The label fills 9 columns and word70 another 60, which puts the next character in column 70.
  // One more letter moves it to 71, where the percentage has to wrap.
  std::string word70(70 - 1 - label.size(), 'w');  // the percentage starts in column 70
  std::string word71(71 - 1 - label.size(), 'w');
  const Case cases[] = {
      {70, label + word70 + "100%\n"},
      {71, label + word71 + "\n" + std::string(label.size(), ' ') + " 100%\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.StartColumn);
    ConsoleStartLog(out_, out_);
    // The stream keeps the text of the previous case, so it is saved here and put in front of the
    // expected text.
    std::string before = Out();
    StartFrame("1", "3");
    BeginStatusLine();
    StatusWrite(c.StartColumn == 70 ? word70 : word71);
    ASSERT_EQ(ConsoleColumn(), c.StartColumn);
    ProgressStart();
    ProgressDone();
    EXPECT_EQ(Out(), before + c.Expected);
  }
}

TEST_F(ConsoleMessagesTest, PercentagesAreThrottledAcrossSteps) {
  StartFrame("1", "1");
  BeginStatusLine();
  StatusWrite(" Scanning, ");
  ProgressStart();

  struct Update {
    int64_t Clock;
    uint32_t Row, Rows;
    int ShownPercent;  // LastPercent after the update
    uint32_t ShownAt;  // LastProgressClock() after the update
  };
  // The rows depend on their order, since ShownAt moves only when a percentage is shown. At 1700
  // ms the last one is 1199 ms old, so 100 is held back for its value and not for time.
  const Update updates[] = {
      {kStartClock, 25, 100, 25, kStartClock},             // the first change shows at once
      {kStartClock + 500, 50, 100, 25, kStartClock},       // not more than 500 ms later
      {kStartClock + 501, 50, 100, 50, kStartClock + 501},
      {kStartClock + 1100, 40, 100, 50, kStartClock + 501},  // no step back
      {kStartClock + 1700, 100, 100, 50, kStartClock + 501},  // 100 only from ProgressDone
      {kStartClock + 2300, 99, 100, 99, kStartClock + 2300},
  };
  for (const Update& u : updates) {
    SetClockForTest(u.Clock);
    ProgressUpdate(u.Row, u.Rows);
    EXPECT_EQ(LastPercentShown(), u.ShownPercent) << "at " << u.Clock;
    EXPECT_EQ(LastProgressClock(), u.ShownAt) << "at " << u.Clock;
  }
  ProgressDone();

  // A new step waits for 500 ms after the last percentage of any step.
  BeginStatusLine();
  StatusWrite(" Mapping, ");
  ProgressStart();
  // The previous step last showed a percentage at 2300 ms. That makes 2700 only 400 ms later, too
  // soon, and 2801 is 501 ms later. ProgressStart sets the shown percentage back to 0 but does not
  // restart the wait.
  SetClockForTest(kStartClock + 2700);
  ProgressUpdate(50, 100);
  EXPECT_EQ(LastPercentShown(), 0);
  SetClockForTest(kStartClock + 2801);
  ProgressUpdate(50, 100);
  EXPECT_EQ(LastPercentShown(), 50);
  ProgressDone();
  EXPECT_EQ(Out(), " (1 of 1) Scanning, 100%\n          Mapping, 100%\n");
}

TEST_F(ConsoleMessagesTest, PercentageIsRoundedHalfToEven) {
  struct Case {
    uint32_t Row, Rows;
    int Shown;  // LastPercent after the update
  };
  const Case cases[] = {
      {1, 8, 12},      // 12.5
      {3, 8, 38},      // 37.5
      {3, 200, 2},     // 1.5
      {5, 200, 2},     // 2.5
      {2, 3, 67},      // 66.67
      {497, 500, 99},  // 99.4
      {199, 200, 0},   // 99.5 rounds to 100, which only ProgressDone writes
  };
  int64_t clock = kStartClock;
  for (const Case& c : cases) {
    ProgressStart();
    // A full second between cases keeps the throttle out of the result, so only the rounding
    // decides what is shown.
    clock += 1000;
    SetClockForTest(clock);
    ProgressUpdate(c.Row, c.Rows);
    EXPECT_EQ(LastPercentShown(), c.Shown) << c.Row << " of " << c.Rows;
    ProgressDone();
  }
}

TEST_F(ConsoleMessagesTest, ElapsedTexts) {
  struct Case {
    uint32_t Ms;
    const char* Text;
  };
  // Part seconds are dropped, not rounded, and minutes do not carry into hours: 3723456 ms is 3723
  // seconds, which is 62 minutes (3720 seconds) and 3 seconds.
  const Case cases[] = {
      {0, "0 seconds."},
      {59000, "59 seconds."},
      {59999, "59 seconds."},
      {60000, "1 minutes, 0 seconds."},
      {3723456, "62 minutes, 3 seconds."},
  };
  for (const Case& c : cases) EXPECT_EQ(ElapsedText(c.Ms), c.Text) << c.Ms;

  StatusWrite("Total time: ");
  WriteElapsed(59000);
  StatusWriteLine();
  EXPECT_EQ(Out(), "Total time: 59 seconds.\n");
}

TEST_F(ConsoleMessagesTest, StatusLinesOfAPaletteScanAndAFlic) {
  uint32_t start = ClockMs();
  OpenStatusLine("Creating palette...");
  EXPECT_EQ(ConsoleRow(), 5);
  StartFrame("1", "1");
  Step(" Scanning, ", 2);
  // Step has moved the clock by 1200 ms; setting it to 2500 ms after the start gives "2 seconds"
  // with the half second dropped.
  SetClockForTest(kStartClock + 2500);
  CloseStatusLine("Created palette,", start);
  EXPECT_EQ(StatusTopRow(), 5);

  start = ClockMs();
  OpenStatusLine("Creating ANIM.FLC...");
  StartFrame("1", "1");
  Step(" Mapping, ", 1);
  // The second start was taken at 2500 ms, so exactly 61000 ms have passed. Closing this line
  // moves the status top down one row, from 5 to 6.
  SetClockForTest(kStartClock + 2500 + 61000);
  CloseStatusLine("Created ANIM.FLC,", start);
  EXPECT_EQ(StatusTopRow(), 6);
  EXPECT_EQ(ConsoleRow(), 6);  // later output scrolls under the two "Created" lines

  EXPECT_EQ(Out(),
            "Creating palette...\n"
            " (1 of 1) Scanning, 100%\n"
            "Created palette, time: 2 seconds.\n"
            "Creating ANIM.FLC...\n"
            " (1 of 1) Mapping, 100%\n"
            "Created ANIM.FLC, time: 1 minutes, 1 seconds.\n");
}

// Hidden lines leave no text and take no status row. They do not use up the frame's label either,
// so it still appears on the first line that is shown.
TEST_F(ConsoleMessagesTest, QuietModeWritesOnlyTheLinesThatAlwaysShow) {
  JobSettings.Quiet = true;
  uint32_t start = ClockMs();
  OpenStatusLine("Creating ANIM.FLC...");
  StartFrame("1", "3");
  Step(" Reading PIC1.TGA, ", 3);
  StatusWrite(" (Time: ");
  WriteElapsed(1000);
  StatusWriteLine(")");
  CloseStatusLine("Created ANIM.FLC,", start);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(StatusTopRow(), kFirstStatusRow);

  // A still writer's line: label, word, 0% and 100%, no percentage between.
  BeginStatusLine(WhenQuiet::Shown);
  ConsoleWrite(" Saving ANIM0001.GIF, ");
  ProgressStart(WhenQuiet::Shown);
  // Five seconds is well past the throttle, so the 50 percent stays hidden because of quiet mode
  // alone.
  SetClockForTest(kStartClock + 5000);
  ProgressUpdate(1, 2);
  EXPECT_EQ(LastPercentShown(), 0);
  ProgressDone(WhenQuiet::Shown);
  EXPECT_EQ(Out(), " (1 of 3) Saving ANIM0001.GIF, 100%\n");
}

}  // namespace
