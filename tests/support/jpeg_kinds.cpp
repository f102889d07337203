/*
 * Parses the fixture script's listing into JpegKind records on first use and keeps them for the
 * whole program, so references handed out stay valid. Lookup by name is a linear search over that
 * list.
 */
#include "support/jpeg_kinds.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/made_fixtures.h"
#include "support/run_program.h"

namespace {

const MadeFixtures& Made() { return MakeFixturesOnce("jpeg_kinds.py"); }

}  // namespace

const std::filesystem::path& JpegKindsDirectory() { return Made().Directory; }

const std::vector<JpegKind>& JpegKinds() {
  static const std::vector<JpegKind> kinds = [] {
    const MadeFixtures& made = Made();
    std::vector<JpegKind> listed;
    std::istringstream lines(made.Listing);
    JpegKind kind;
    while (lines >> kind.Name >> kind.Width >> kind.Height) {
      kind.Rgba = ReadFileBytes(made.Directory / (kind.Name + ".rgba"));
      listed.push_back(kind);
    }
    return listed;
  }();
  return kinds;
}

const JpegKind& JpegKindNamed(const std::string& name) {
  for (const JpegKind& kind : JpegKinds())
    if (kind.Name == name) return kind;
  // An unknown name fails the test but still returns an empty kind, so the caller has a valid
  // reference.
  ADD_FAILURE() << "no JPEG kind " << name;
  static const JpegKind none;
  return none;
}
