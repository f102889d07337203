#include "colour/palette_file.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "colour/colour_tree.h"
#include "colour/palette.h"
#include "core/fatal_error.h"
#include "core/file_names.h"
#include "core/job_settings.h"
#include "platform/files.h"

namespace {

constexpr size_t kFileNameLimit = 92;
constexpr size_t kMapLineLimit = 92;   // characters of a MAP line that count
constexpr size_t kFieldLimit = 30;     // characters of a MAP number that count
constexpr size_t kColFileSize = 768;
constexpr int kPaletteEntries = 256;
constexpr int kSixBitShift = 2;
constexpr int64_t kFileColourWeight = 1;

static_assert(sizeof(Palette) == kColFileSize, "a COL file is read straight into Palette");

[[noreturn]] void FailColFile(const std::string& name) {
  FatalError("Invalid or nonexistant palette file \"" + name + "\".");
}

[[noreturn]] void FailMapFile(const std::string& name) { FatalError("Invalid palette file \"" + name + "\""); }

void ReduceToMaxColors(ColourTreeRecord& tree) {
  SetColourLimit(tree, JobSettings.MaxColors);
  ReduceTree(tree);
}

// A file that cannot be opened ends like a short one.
void ReadColFile(ColourTreeRecord& tree, const std::string& name) {
  JobSettings.PaletteKind = PaletteKindCode::FromFile;
  std::FILE* file = std::fopen(AccessPath(name).c_str(), "rb");
  if (file == nullptr) FailColFile(name);
  const size_t read = std::fread(Palette.data(), 1, kColFileSize, file);
  std::fclose(file);
  if (read < kColFileSize) FailColFile(name);
  for (const std::array<uint8_t, 3>& entry : Palette)
    AddColour(tree, static_cast<uint8_t>(entry[0] << kSixBitShift), static_cast<uint8_t>(entry[1] << kSixBitShift),
              static_cast<uint8_t>(entry[2] << kSixBitShift), kFileColourWeight);
  ReduceToMaxColors(tree);
}

// A signed decimal number: an optional sign and at least one digit, nothing
// else. Numbers beyond 64 bits are not numbers.
bool ParseMapNumber(std::string_view text, int64_t& value) {
  text = text.substr(0, kFieldLimit);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (magnitude > (UINT64_MAX - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// Red and green end at the first space, blue at the first space after them
// (the rest of the line is ignored). Only spaces separate; a tab is part of
// a number and spoils it.
bool ParseMapLine(std::string_view line, std::array<uint8_t, 3>& colour) {
  std::string rest = Trim(line.substr(0, kMapLineLimit));
  std::string texts[3];
  for (int field = 0; field < 2; ++field) {
    const size_t space = rest.find(' ');
    if (space == std::string::npos) return false;
    texts[field] = rest.substr(0, space);
    rest = Trim(std::string_view(rest).substr(space + 1));
  }
  texts[2] = rest.substr(0, rest.find(' '));
  for (int field = 0; field < 3; ++field) {
    int64_t number = 0;
    if (!ParseMapNumber(texts[field], number)) return false;
    colour[field] = static_cast<uint8_t>(number);  // the low 8 bits: 300 is 44, -1 is 255
  }
  return true;
}

void ReadMapFile(ColourTreeRecord& tree, const std::string& name) {
  JobSettings.PaletteKind = PaletteKindCode::FromFile;
  std::FILE* file = std::fopen(AccessPath(name).c_str(), "r");
  if (file == nullptr) ExitOnSystemError(false, name);
  std::string line;
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    std::array<uint8_t, 3> colour{};
    // A missing line fails like an empty one, which has no space.
    if (!ReadTextLine(file, line) || !ParseMapLine(line, colour)) {
      std::fclose(file);
      FailMapFile(name);
    }
    AddColour(tree, colour[0], colour[1], colour[2], kFileColourWeight);
  }
  ReduceToMaxColors(tree);
  std::fclose(file);
}

}  // namespace

void ReadPaletteFile(ColourTreeRecord& tree, const std::string& fileName) {
  const std::string name = fileName.substr(0, kFileNameLimit);
  const std::string extension = UpperCase(ExtensionOf(name));
  if (extension == "COL")
    ReadColFile(tree, name);
  else if (extension == "MAP")
    ReadMapFile(tree, name);
}
