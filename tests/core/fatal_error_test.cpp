/*
 * Checks how a run ends: the text sent to stderr and the exit status 1. Calls that end the process
 * run in the child process of EXPECT_EXIT, which first starts the console log so that the report
 * has a stream to go to. ExitHandlerLine only builds text, so its wording is checked directly with
 * a made-up location, while the tests of ExitHandler and ExitOnSystemError match the real call
 * site by its shape.
 */
#include "core/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/console.h"

namespace {

// A plain string given to EXPECT_EXIT is taken as a regular expression that may match anywhere.
// This matcher compares the whole of stderr instead, so extra or missing text fails the test.
testing::Matcher<const std::string&> StderrIs(const std::string& text) {
  return testing::Matcher<const std::string&>(text);
}

TEST(FatalErrorTest, WritesErrorAndAbortingAndExitsOne) {
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        FatalError("Unable to write to disk.");
      },
      testing::ExitedWithCode(1), StderrIs("\nERROR: Unable to write to disk.\nAborting.\n"));
}

// The limit counts the message alone: the "ERROR: " before it and the "Aborting." line after it
// come on top of the 80 characters.
TEST(FatalErrorTest, CutsTheMessageToEightyCharacters) {
  std::string first80;
  // Nine letters and one digit make 10 characters a pass, so 8 passes give 80.
  for (int i = 0; i < 8; ++i) first80 += "abcdefghi" + std::to_string(i);
  ASSERT_EQ(first80.size(), 80u);
  std::string message = first80 + "THE REST IS CUT";
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        FatalError(message);
      },
      testing::ExitedWithCode(1), StderrIs("\nERROR: " + first80 + "\nAborting.\n"));
}

// Both streams are stderr here, so the progress text and the report land in one capture and their
// order can be checked. The unfinished line is ended by one newline, and the newline that opens
// the report makes the blank line.
TEST(FatalErrorTest, PendingOutputLineComesBeforeTheReport) {
  EXPECT_EXIT(
      {
        ConsoleStartLog(stderr, stderr);
        ConsoleWrite(" (1 of 2) Reading A.TGA, 0%");
        FatalError("Picture too wide.");
      },
      testing::ExitedWithCode(1),
      StderrIs(" (1 of 2) Reading A.TGA, 0%\n\nERROR: Picture too wide.\nAborting.\n"));
}

struct ExitLineCase {
  int Code;
  const char* Line;
};

// The number selects the class word, and 149 and 150 pin the border between "I/O error" and
// "Critical error". A code without a sentence of its own, such as 42 or 153, keeps its class word
// and gets "Unknown error."
TEST(ExitHandlerTest, LineHasClassWordCodeLocationAndMessage) {
  const ExitLineCase cases[] = {
      {1, "DOS error 1 at 12AB:00FF, Invalid function."},
      {2, "DOS error 2 at 12AB:00FF, File not found."},
      {3, "DOS error 3 at 12AB:00FF, Path not found."},
      {5, "DOS error 5 at 12AB:00FF, File access denied."},
      {18, "DOS error 18 at 12AB:00FF, No more files."},
      {42, "DOS error 42 at 12AB:00FF, Unknown error."},
      {100, "I/O error 100 at 12AB:00FF, Disk read error."},
      {101, "I/O error 101 at 12AB:00FF, Disk write error."},
      {106, "I/O error 106 at 12AB:00FF, Invalid numeric format."},
      {149, "I/O error 149 at 12AB:00FF, Unknown error."},
      {150, "Critical error 150 at 12AB:00FF, Disk is write-protected."},
      {153, "Critical error 153 at 12AB:00FF, Unknown error."},
      {162, "Critical error 162 at 12AB:00FF, Hardware failure."},
      {200, "Fatal error 200 at 12AB:00FF, Division by zero."},
      {203, "Fatal error 203 at 12AB:00FF, Heap overflow error."},
      {216, "Fatal error 216 at 12AB:00FF, General protection fault."},
      {255, "Fatal error 255 at 12AB:00FF, Unknown error."},
  };
  for (const ExitLineCase& c : cases) EXPECT_EQ(ExitHandlerLine(c.Code, "12AB:00FF"), c.Line) << c.Code;
}

// The file a report concerns takes the place of the sentence's full stop.
TEST(ExitHandlerTest, LineNamesTheFileItConcerns) {
  const ExitLineCase cases[] = {
      {2, "DOS error 2 at 12AB:00FF, File not found: out/ANIM.FLC"},
      {5, "DOS error 5 at 12AB:00FF, File access denied: out/ANIM.FLC"},
      {101, "I/O error 101 at 12AB:00FF, Disk write error: out/ANIM.FLC"},
      {42, "DOS error 42 at 12AB:00FF, Unknown error: out/ANIM.FLC"},
  };
  for (const ExitLineCase& c : cases)
    EXPECT_EQ(ExitHandlerLine(c.Code, "12AB:00FF", "out/ANIM.FLC"), c.Line) << c.Code;
}

// The call site changes with the build, so only its form is matched: four hex digits, a colon and
// four more. The anchors rule out other output around the line.
TEST(ExitHandlerTest, ReportsToStderrWithCallSiteAndExitsOne) {
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        ExitHandler(203);
      },
      testing::ExitedWithCode(1),
      testing::ContainsRegex("^Fatal error 203 at [0-9A-F]{4}:[0-9A-F]{4}, Heap overflow error\\.\n$"));
}

// errno is set after ConsoleStartLog, directly before the call that reads it, so that nothing in
// between can change it. ENOENT becomes code 2, and EIO with true becomes the write error 101.
TEST(ExitHandlerTest, SystemErrorsMapToTheirCodes) {
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        errno = ENOENT;
        ExitOnSystemError(false, "FRAME1.TGA");
      },
      testing::ExitedWithCode(1),
      testing::ContainsRegex("^DOS error 2 at [0-9A-F]{4}:[0-9A-F]{4}, File not found: FRAME1\\.TGA\n$"));
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        errno = EIO;
        ExitOnSystemError(true, "out/ANIM.FLC");
      },
      testing::ExitedWithCode(1),
      testing::ContainsRegex("^I/O error 101 at [0-9A-F]{4}:[0-9A-F]{4}, Disk write error: out/ANIM\\.FLC\n$"));
}

// This ending has no "ERROR:" or "Aborting." around the text; only a newline is added.
TEST(EndRunWithMessageTest, WritesTheTextAloneAndExitsOne) {
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        EndRunWithMessage("Halted by <ESC> key.");
      },
      testing::ExitedWithCode(1), StderrIs("Halted by <ESC> key.\n"));
}

}  // namespace
