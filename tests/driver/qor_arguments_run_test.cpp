// qor itself on real Targa files with arguments that end the run before any
// output: the exact report on standard error and exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/argument_test_support.h"
#include "support/run_program.h"

namespace {

struct RunCase {
  std::vector<std::string> Arguments;
  std::string Report;
};

TEST(QorArgumentsRunTest, ArgumentErrorsEndTheRunWithTheirMessage) {
  TempDir directory;
  for (const char* name : {"pic1.tga", "pic2.tga", "pic3.tga"}) WriteFileBytes(directory / name, TargaBytes(16, 10));
  WriteFileBytes(directory / "huge.tga", TargaHeaderBytes(60000, 60000));
  WriteFileBytes(directory / "job.rsp", "; frames of the job\r\npic*.tga   ; all three\r\n/K2\r\n\r\n/R11\r\n");
  const RunCase cases[] = {
      {{"/Q", "pic*.tga", "/WHAT"}, ErrorReport("Invalid option \"/WHAT\"")},
      {{"pic*.tga", "/g33"}, ErrorReport("Invalid option \"/G33\"")},
      {{"/Q", "pic*.tga", "/R9"}, ErrorReport("Illegal resolution: \"/R9\".")},
      {{"/Q", "pic*.tga", "/r640,4x0"}, ErrorReport("Illegal resolution: \"/R640,4X0\".")},
      {{"/Q", "@job.rsp"}, ErrorReport("Illegal resolution: \"/R11\".")},
      {{"/Q", "huge.tga"}, ErrorReport("huge.tga is 60000 x 60000 pixels; pictures can be at most 32767 x 32767.")},
      {{"/Q", "PIC1", "/FG", "/B16"}, ErrorReport("Invalid color resolution: 16 bits\".")},
      {{"/Q", "pic1.tga", "/L"}, ErrorReport("No files specified for layer 1.")},
      {{"/Q", "pic1.tga", "/GA11"}, "Error: Invalid gamma value: \"  1.100000000000000E+01\".\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.Report);
    ProgramResult result = RunProgram(QOR_BINARY, c.Arguments, directory.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, c.Report);
  }
}

}  // namespace
