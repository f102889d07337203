// The manual, docs/QOR.DOC, stays true: it is plain text of at most 80
// columns, and every example in it runs as shown. An example is a line
// "  $ command"; the lines under it indented by four spaces name the files it
// writes ("-> A B", "-> X00 ... X07" for a numbered range) or are lines it
// prints, in that order. The examples run one after the other in one
// directory holding the sample frames, as the manual tells its reader to.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kColumns = 80;
constexpr std::string_view kCommandMarker = "  $ ";
constexpr std::string_view kUnderCommand = "    ";
constexpr std::string_view kFilesMarker = "-> ";
constexpr std::string_view kRangeMarker = "...";

struct Example {
  int Line = 0;  // in the manual, 1-based
  std::string Command;
  std::vector<std::string> Files;
  std::vector<std::string> Output;
};

fs::path SourcePath(const std::string& relative) { return fs::path(SOURCE_DIR) / relative; }

std::vector<std::string> ManualLines() { return Lines(ReadFileBytes(SourcePath("docs/QOR.DOC"))); }

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// "F07" to "F10" gives F07, F08, F09, F10: the last run of digits counts up,
// keeping its width. An empty result means the two names are no range.
std::vector<std::string> NumberedRange(const std::string& first, const std::string& last) {
  size_t end = first.find_last_of("0123456789");
  if (end == std::string::npos) return {};
  size_t start = first.find_last_not_of("0123456789", end);
  start = start == std::string::npos ? 0 : start + 1;
  size_t width = end + 1 - start;
  std::string prefix = first.substr(0, start);
  std::string suffix = first.substr(end + 1);
  if (last.size() != first.size() || !StartsWith(last, prefix) || last.substr(end + 1) != suffix) return {};
  int from = std::stoi(first.substr(start, width));
  int to = std::stoi(last.substr(start, width));
  std::vector<std::string> names;
  for (int n = from; n <= to; ++n) {
    std::string digits = std::to_string(n);
    digits.insert(0, width > digits.size() ? width - digits.size() : 0, '0');
    names.push_back(prefix + digits + suffix);
  }
  return names;
}

std::vector<std::string> NamedFiles(const std::string& text, int line) {
  std::istringstream words(text);
  std::vector<std::string> tokens;
  for (std::string word; words >> word;) tokens.push_back(word);
  std::vector<std::string> files;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] != kRangeMarker) {
      files.push_back(tokens[i]);
      continue;
    }
    std::vector<std::string> range;
    if (i > 0 && i + 1 < tokens.size()) range = NumberedRange(tokens[i - 1], tokens[i + 1]);
    if (range.size() < 2) {
      ADD_FAILURE() << "line " << line << ": \"...\" stands between two numbered names";
      continue;
    }
    files.pop_back();
    files.insert(files.end(), range.begin(), range.end() - 1);
  }
  return files;
}

std::vector<Example> ManualExamples() {
  std::vector<std::string> lines = ManualLines();
  std::vector<Example> examples;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!StartsWith(lines[i], kCommandMarker)) continue;
    Example example;
    example.Line = static_cast<int>(i + 1);
    example.Command = lines[i].substr(kCommandMarker.size());
    for (; i + 1 < lines.size() && StartsWith(lines[i + 1], kUnderCommand); ++i) {
      std::string under = lines[i + 1].substr(kUnderCommand.size());
      if (StartsWith(under, kFilesMarker)) {
        std::vector<std::string> named = NamedFiles(under.substr(kFilesMarker.size()), static_cast<int>(i + 2));
        example.Files.insert(example.Files.end(), named.begin(), named.end());
      } else {
        example.Output.push_back(under);
      }
    }
    examples.push_back(example);
  }
  return examples;
}

// The wanted lines appear in the printed ones, whole and in order.
bool PrintsInOrder(const std::vector<std::string>& printed, const std::vector<std::string>& wanted) {
  size_t next = 0;
  for (const std::string& line : printed)
    if (next < wanted.size() && line == wanted[next]) ++next;
  return next == wanted.size();
}

TEST(ManualTest, IsPlainTextOfAtMostEightyColumns) {
  std::vector<std::string> lines = ManualLines();
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_LE(lines[i].size(), kColumns);
    for (char c : lines[i]) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "character " << int(static_cast<unsigned char>(c));
  }
}

// Each example's files are removed before it runs, so they must be its own.
TEST(ManualTest, EveryExampleRunsAsShown) {
  std::vector<Example> examples = ManualExamples();
  ASSERT_GE(examples.size(), 10u);

  TempDir dir;
  fs::copy(SourcePath("samples/frames"), dir / "frames");
  fs::create_directory(dir / "bin");
  fs::create_symlink(QOR_BINARY, dir / "bin" / "qor");
  fs::create_symlink(TEMPOSET_BINARY, dir / "bin" / "temposet");
  fs::create_symlink(ANIMSTAT_BINARY, dir / "bin" / "animstat");
  const std::string path = "PATH='" + (dir / "bin").string() + "':\"$PATH\"; ";

  for (const Example& example : examples) {
    SCOPED_TRACE("QOR.DOC line " + std::to_string(example.Line) + ": " + example.Command);
    for (const std::string& file : example.Files) fs::remove(dir / file);

    ProgramResult result = RunProgram("/bin/sh", {"-c", path + example.Command}, dir.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    for (const std::string& file : example.Files) {
      const fs::path written = dir / file;
      EXPECT_TRUE(fs::is_regular_file(written) && fs::file_size(written) > 0) << file << " was not written";
    }
    EXPECT_TRUE(PrintsInOrder(Lines(result.Out), example.Output)) << result.Out;
  }
}

}  // namespace
