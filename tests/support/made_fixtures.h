// Fixture files a script writes once per test program into a directory of
// their own, kept until the program ends.
#pragma once

#include <filesystem>
#include <string>

struct MadeFixtures {
  std::filesystem::path Directory;
  std::string Listing;  // what the script printed: one line per file
};

// Runs tests/support/<script> with Pillow's Python and the directory as its
// argument, the first time a script is asked for; later calls give the same.
const MadeFixtures& MakeFixturesOnce(const std::string& script);
