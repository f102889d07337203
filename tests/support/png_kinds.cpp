/*
 * Reads the fixture script's listing once into PngKind records, each with its expected RGBA bytes,
 * and serves them as a list or by name. The list is static, so references into it last until the
 * program ends.
 */
#include "support/png_kinds.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/made_fixtures.h"
#include "support/run_program.h"

namespace {

const MadeFixtures& Made() { return MakeFixturesOnce("png_kinds.py"); }

}  // namespace

const std::filesystem::path& PngKindsDirectory() { return Made().Directory; }

const std::vector<PngKind>& PngKinds() {
  static const std::vector<PngKind> kinds = [] {
    const MadeFixtures& made = Made();
    std::vector<PngKind> listed;
    std::istringstream lines(made.Listing);
    PngKind kind;
    while (lines >> kind.Name >> kind.Width >> kind.Height) {
      kind.Rgba = ReadFileBytes(made.Directory / (kind.Name + ".rgba"));
      listed.push_back(kind);
    }
    return listed;
  }();
  return kinds;
}

const PngKind& PngKindNamed(const std::string& name) {
  for (const PngKind& kind : PngKinds())
    if (kind.Name == name) return kind;
  // A misspelt name is reported as a test failure, and the empty kind lets the calling test run
  // on.
  ADD_FAILURE() << "no PNG kind " << name;
  static const PngKind none;
  return none;
}
