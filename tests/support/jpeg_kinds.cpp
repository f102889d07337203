#include "support/jpeg_kinds.h"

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
  std::vector<JpegKind> Kinds;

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
    const std::string script = std::string(SOURCE_DIR) + "/tests/support/jpeg_kinds.py";
    const ProgramResult result = RunProgram(PYTHON_BINARY, {script, kinds.Directory->Path().string()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    std::istringstream lines(result.Out);
    JpegKind kind;
    while (lines >> kind.Name >> kind.Width >> kind.Height) {
      kind.Rgba = ReadFileBytes(*kinds.Directory / (kind.Name + ".rgba"));
      kinds.Kinds.push_back(kind);
    }
    return true;
  }();
  static_cast<void>(made);
  return kinds;
}

}  // namespace

const std::filesystem::path& JpegKindsDirectory() { return Made().Directory->Path(); }

const std::vector<JpegKind>& JpegKinds() { return Made().Kinds; }

const JpegKind& JpegKindNamed(const std::string& name) {
  for (const JpegKind& kind : JpegKinds())
    if (kind.Name == name) return kind;
  ADD_FAILURE() << "no JPEG kind " << name;
  static const JpegKind none;
  return none;
}
