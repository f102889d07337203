// The check that keeps mutable variables out of the stages' headers finds
// each kind of declaration, and lets constants and functions pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Each declaration gets a fresh tree, so one case cannot change the result of another. The case
// passes when the script's exit code and its printed report agree: 1 with the line named, or 0
// with it not named.
TEST(HeaderStateCheckTest, FindsEveryMutableVariableAndNothingElse) {
  struct Case {
    const char* Declaration;
    bool Found;
  };
  const Case cases[] = {
      {"extern int FramesSeen;", true},
      {"extern std::array<uint8_t, 256> Table;", true},
      {"inline bool Ready = false;", true},
      {"static std::string LastName;", true},
      {"extern const int kLimit;", false},
      {"inline constexpr int kWidth = 4;", false},
      {"static constexpr uint8_t kMask = 3;", false},
      {"extern void Reset();", false},
      {"inline int Twice(int x) { return 2 * x; }", false},
      {"extern \"C\" int CallBack(void*);", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Declaration);
    TempDir tree;
    for (const char* folder : {"input", "processing", "colour", "output"}) fs::create_directory(tree / folder);
    WriteFileBytes(tree / "colour" / "sample.h", std::string("#pragma once\n") + c.Declaration + "\n");
    const ProgramResult result = RunProgram("/bin/bash", {SOURCE_DIR "/scripts/check-header-state.sh", tree.Path().string()});
    // A failure shows the script's own output beside the declaration from the trace.
    EXPECT_EQ(result.ExitCode, c.Found ? 1 : 0) << result.Out << result.Err;
    EXPECT_EQ(result.Out.find("colour/sample.h:2:") != std::string::npos, c.Found) << result.Out;
  }
}

}  // namespace
