#include "support/made_fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <optional>

#include "support/run_program.h"

namespace {

constexpr size_t kMostScripts = 8;

// Removed at the end of the test program, but not by a death test's child,
// which ends with exit() while the parent still needs the files. The record
// sits in static storage, so the child's copy of the pointer stays reachable
// there and is no leak.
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
  std::string Script;
  KeptDirectory Kept;
  MadeFixtures Fixtures;
};

}  // namespace

const MadeFixtures& MakeFixturesOnce(const std::string& script) {
  static std::array<std::optional<MadeScript>, kMostScripts> made;
  for (std::optional<MadeScript>& entry : made) {
    if (entry && entry->Script == script) return entry->Fixtures;
    if (entry) continue;
    entry.emplace();
    entry->Script = script;
    entry->Fixtures.Directory = entry->Kept.Directory->Path();
    const std::string path = std::string(SOURCE_DIR) + "/tests/support/" + script;
    const ProgramResult result = RunProgram(PYTHON_BINARY, {path, entry->Fixtures.Directory.string()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    entry->Fixtures.Listing = result.Out;
    return entry->Fixtures;
  }
  ADD_FAILURE() << "more fixture scripts than " << kMostScripts;
  static const MadeFixtures none;
  return none;
}
