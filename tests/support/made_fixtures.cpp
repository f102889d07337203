#include "support/made_fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "support/run_program.h"

namespace {

// Removed at the end of the test program, but not by a death test's child,
// which ends with exit() while the parent still needs the files.
struct KeptDirectory {
  TempDir* Directory = new TempDir;
  pid_t Maker = getpid();

  KeptDirectory() = default;
  KeptDirectory(const KeptDirectory&) = delete;
  KeptDirectory& operator=(const KeptDirectory&) = delete;
  ~KeptDirectory() {
    if (getpid() == Maker) delete Directory;
  }
};

struct MadeScript {
  KeptDirectory Kept;
  MadeFixtures Fixtures;
};

}  // namespace

const MadeFixtures& MakeFixturesOnce(const std::string& script) {
  static std::map<std::string, MadeScript> made;
  auto [at, first] = made.try_emplace(script);
  MadeScript& entry = at->second;
  if (first) {
    entry.Fixtures.Directory = entry.Kept.Directory->Path();
    const std::string path = std::string(SOURCE_DIR) + "/tests/support/" + script;
    const ProgramResult result = RunProgram(PYTHON_BINARY, {path, entry.Fixtures.Directory.string()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    entry.Fixtures.Listing = result.Out;
  }
  return entry.Fixtures;
}
