// qor itself on real files with arguments or files that end the run before
// any output is written: the exact report on standard error and exit code 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

// A file that cannot be opened ends the run with the run-time error report,
// which names the file.
TEST(QorArgumentsRunTest, FilesThatCannotBeOpenedAreNamed) {
  TempDir directory;
  WriteFileBytes(directory / "pic1.tga", TargaBytes(16, 10));
  std::filesystem::create_directory(directory / "taken");
  std::filesystem::create_directory(directory / "taken" / "ANIM.FLC");
  const RunCase cases[] = {
      {{"/Q", "pic1.tga", "/Oout/ANIM"}, "DOS error 2 at SSSS:OOOO, File not found: out/ANIM.FLC\n"},
      // A directory stands where the output should go.
      {{"/Q", "pic1.tga", "/Otaken/ANIM"}, "DOS error 5 at SSSS:OOOO, File access denied: taken/ANIM.FLC\n"},
      {{"/Q", "pic1.tga", "/Umissing.map"}, "DOS error 2 at SSSS:OOOO, File not found: missing.map\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.Report);
    ProgramResult result = RunProgram(QOR_BINARY, c.Arguments, directory.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(MaskFaultLocation(result.Err), c.Report);
  }
}

// A picture that is there but may not be read says so, where a missing or
// short one is empty.
TEST(QorArgumentsRunTest, PictureWithoutReadPermissionIsNotEmpty) {
  TempDir directory;
  std::filesystem::create_directory(directory / "frames");
  WriteFileBytes(directory / "frames" / "locked.tga", TargaBytes(16, 10));
  WriteFileBytes(directory / "frames" / "locked.flc", FlicBytes(3));
  std::filesystem::permissions(directory / "frames" / "locked.tga", std::filesystem::perms::none);
  std::filesystem::permissions(directory / "frames" / "locked.flc", std::filesystem::perms::none);
  const RunCase cases[] = {
      {{"/Q", "frames/locked.tga"}, "DOS error 5 at SSSS:OOOO, File access denied: frames/locked.tga\n"},
      {{"/Q", "frames/locked.flc:1"}, "DOS error 5 at SSSS:OOOO, File access denied: frames/locked.flc\n"},
      // All frames: the frame count is read first.
      {{"/Q", "frames/locked.flc"}, "DOS error 5 at SSSS:OOOO, File access denied: frames/locked.flc\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.Report);
    std::optional<ProgramResult> result = RunProgramWithPermissions(QOR_BINARY, c.Arguments, directory.Path());
    if (!result) GTEST_SKIP() << "cannot run without root's file access";
    EXPECT_EQ(result->ExitCode, 1);
    EXPECT_EQ(MaskFaultLocation(result->Err), c.Report);
  }
}

}  // namespace
