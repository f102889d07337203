/*
 * Turns the listing printed by the fixture script into BmpKind records, loading each picture's
 * expected RGBA bytes from the .rgba file beside it. The script and the parsing both run at the
 * first request, and later calls share the result.
 */
#include "support/bmp_kinds.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/made_fixtures.h"
#include "support/run_program.h"

namespace {

const MadeFixtures& Made() { return MakeFixturesOnce("bmp_kinds.py"); }

}  // namespace

const std::filesystem::path& BmpKindsDirectory() { return Made().Directory; }

const std::vector<BmpKind>& BmpKinds() {
  static const std::vector<BmpKind> kinds = [] {
    const MadeFixtures& made = Made();
    std::vector<BmpKind> listed;
    std::istringstream lines(made.Listing);
    BmpKind kind;
    while (lines >> kind.Name >> kind.Width >> kind.Height >> kind.Reference >> kind.HasAlpha >> kind.ColourMapped) {
      kind.Rgba = ReadFileBytes(made.Directory / (kind.Name + ".rgba"));
      listed.push_back(kind);
    }
    return listed;
  }();
  return kinds;
}
