#include "support/bmp_kinds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "support/run_program.h"

namespace {

// Made once and removed at the end of the test program, but not by a death
// test's child, which ends with exit() while the parent still needs it.
struct MadeKinds {
  TempDir* Directory = new TempDir;
  pid_t Maker = getpid();
  std::vector<BmpKind> Kinds;

  MadeKinds() = default;
  MadeKinds(const MadeKinds&) = delete;
  MadeKinds& operator=(const MadeKinds&) = delete;
  ~MadeKinds() {
    if (getpid() == Maker) delete Directory;
  }
};

MadeKinds& Made() {
  static MadeKinds kinds;
  static const bool made = [] {
    const std::string script = std::string(SOURCE_DIR) + "/tests/support/bmp_kinds.py";
    const ProgramResult result = RunProgram(PYTHON_BINARY, {script, kinds.Directory->Path().string()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    std::istringstream lines(result.Out);
    BmpKind kind;
    while (lines >> kind.Name >> kind.Width >> kind.Height >> kind.Reference >> kind.HasAlpha >> kind.ColourMapped) {
      kind.Rgba = ReadFileBytes(*kinds.Directory / (kind.Name + ".rgba"));
      kinds.Kinds.push_back(kind);
    }
    return true;
  }();
  static_cast<void>(made);
  return kinds;
}

}  // namespace

const std::filesystem::path& BmpKindsDirectory() { return Made().Directory->Path(); }

const std::vector<BmpKind>& BmpKinds() { return Made().Kinds; }
