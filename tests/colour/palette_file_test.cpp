// Reading MAP and COL palette files into the colour tree ("/U").
#include "colour/palette_file.h"

#include <gtest/gtest.h>

#include <string>

#include "colour/colour_test_support.h"
#include "colour/colour_tree.h"
#include "colour/palette.h"
#include "core/job_settings.h"
#include "platform/console.h"
#include "support/run_program.h"

namespace {

using PaletteFileTest = ColourTest;

// Appends by length, not up to a zero byte, so the COL test can repeat a line that contains
// '\x00'.
std::string Repeat(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// The one colour that a file of 256 equal lines leaves in the tree.
Rgb OnlyColour(const ColourTreeRecord& tree) {
  // Equal lines give equal colours, so they must all end in the same leaf.
  const std::vector<ColourLeaf> leaves = ColourTreeLeaves(tree);
  // An ASSERT_ macro cannot be used in a function that returns a value. The check below therefore
  // keeps leaves[0] from being read when the tree is empty.
  EXPECT_EQ(leaves.size(), 1u);
  if (leaves.empty()) return {};
  const ColourLeaf& leaf = leaves[0];
  // A leaf holds sums, so the mean gives the colour back. It is exact here because all the added
  // colours are equal: 256 lines of 34 sum to 8704, and 8704 / 256 = 34.
  return {static_cast<uint8_t>(leaf.SumRed / leaf.Count), static_cast<uint8_t>(leaf.SumGreen / leaf.Count),
          static_cast<uint8_t>(leaf.SumBlue / leaf.Count)};
}

// EXPECT_EXIT runs the block in a child process, so the caller's tree stays as it was and a loop
// over cases can go on. The Matcher built from a string compares the whole of stderr for equality;
// a plain string would be taken as a regular expression, in which the dots and backslashes of a
// path have a meaning.
void ExpectEndsWith(ColourTreeRecord& tree, const std::string& path, const std::string& message) {
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        ReadPaletteFile(tree, path);
      },
      testing::ExitedWithCode(1), testing::Matcher<const std::string&>("\nERROR: " + message + "\nAborting.\n"))
      << path;
}

TEST_F(PaletteFileTest, MapFieldsAreSeparatedBySpacesOnly) {
  struct Case {
    const char* Line;
    Rgb Colour;
  };
  // Leading and repeated spaces are skipped, and text after the third field is ignored.
  // Out-of-range numbers wrap: 300 - 256 = 44, and -1 becomes 255.
  const Case cases[] = {
      {"  12   34 56 word", {12, 34, 56}},
      {"300 0 0", {44, 0, 0}},  // the low 8 bits, no range check
      {"-1 +7 0", {255, 7, 0}},
      {"1 2 3\r", {1, 2, 3}},  // a DOS line end
  };
  TempDir directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // Starts each case afresh, so the single leaf and the FromFile setting checked below come from
    // this case's file.
    ResetColourState(Colour);
    WriteFileBytes(directory / "one.map", Repeat(std::string(c.Line) + "\n", 256));
    ReadPaletteFile(Colour.Tree, (directory / "one.map").string());
    EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::FromFile);
    EXPECT_EQ(OnlyColour(Colour.Tree), c.Colour);
  }
}

// The file has 300 lines, and the last 44 have no number at the start. Reading even one of them as
// a colour would end the run or add a second leaf.
TEST_F(PaletteFileTest, MapFileReadsItsFirst256LinesOnly) {
  TempDir directory;
  WriteFileBytes(directory / "long.map", Repeat("8 16 24\r\n", 256) + Repeat("not a colour\r\n", 44));
  ReadPaletteFile(Colour.Tree, (directory / "long.map").string());
  EXPECT_EQ(OnlyColour(Colour.Tree), (Rgb{8, 16, 24}));
}

TEST_F(PaletteFileTest, BrokenMapFilesEndTheRun) {
  struct Case {
    const char* Name;
    std::string Text;
  };
  // Each text breaks one rule. The tab line would pass as 1, 2, 3 followed by a word if tabs
  // separated fields, so its rejection shows that only spaces do.
  const Case cases[] = {
      {"255 lines", Repeat("1 2 3\n", 255)},
      {"commas", Repeat("12,34,56\n", 256)},
      {"two fields", Repeat("1 2\n", 256)},
      {"a tab", Repeat("1\t2 3 4\n", 256)},
      {"a word", Repeat("1 two 3\n", 256)},
  };
  TempDir directory;
  // The upper-case extension also shows that MAP is recognised in either case.
  const std::string path = (directory / "bad.MAP").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes(path, c.Text);
    ExpectEndsWith(Colour.Tree, path, "Invalid palette file \"" + path + "\"");
  }
}

TEST_F(PaletteFileTest, ColFileHoldsSixBitComponents) {
  TempDir directory;
  // The braces build the string from three characters; a literal would end at the zero byte. 256
  // entries of 3 bytes make the 768 checked next.
  std::string bytes = Repeat(std::string{'\x3F', '\x00', '\x0A'}, 256);
  ASSERT_EQ(bytes.size(), 768u);
  WriteFileBytes(directory / "pal.col", bytes + Repeat("\x01", 32));  // 800 bytes: the rest is ignored
  ReadPaletteFile(Colour.Tree, (directory / "pal.col").string());
  EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::FromFile);
  // The tree gets the components scaled by 4 to the 8-bit range: 63 becomes 252 and 10 becomes 40.
  EXPECT_EQ(OnlyColour(Colour.Tree), (Rgb{252, 0, 40}));
  EXPECT_EQ(Palette[255], (Rgb{63, 0, 10}));  // the file's bytes as read
}

TEST_F(PaletteFileTest, ShortOrMissingColFileEndsTheRun) {
  TempDir directory;
  const std::string shortFile = (directory / "short.COL").string();
  // One byte less than the 768 that 256 entries need.
  WriteFileBytes(shortFile, std::string(767, '\x01'));
  ExpectEndsWith(Colour.Tree, shortFile, "Invalid or nonexistant palette file \"" + shortFile + "\".");
  const std::string missing = (directory / "none.col").string();
  ExpectEndsWith(Colour.Tree, missing, "Invalid or nonexistant palette file \"" + missing + "\".");
}

// The red values alone make all 256 colours different, so the limit of 16 must take effect while
// the file is read. The lower bound keeps an empty tree from passing.
TEST_F(PaletteFileTest, FileColoursAreReducedToMaxColors) {
  TempDir directory;
  std::string text;
  for (int i = 0; i < 256; ++i)
    text += std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i * 7 % 256) + "\n";
  WriteFileBytes(directory / "many.map", text);
  JobSettings.MaxColors = 16;
  ReadPaletteFile(Colour.Tree, (directory / "many.map").string());
  EXPECT_GE(ColourTreeLeafCount(Colour.Tree), 1);
  EXPECT_LE(ColourTreeLeafCount(Colour.Tree), 16);
}

TEST_F(PaletteFileTest, OtherExtensionsChangeNothing) {
  TempDir directory;
  WriteFileBytes(directory / "pal.txt", Repeat("1 2 3\n", 256));
  ReadPaletteFile(Colour.Tree, (directory / "pal.txt").string());
  // No such file is written. Searching the whole path for the last dot would find ".map/noext", so
  // the extension has to be looked for in the file name only.
  ReadPaletteFile(Colour.Tree, (directory / "pal.map/noext").string());  // the dot belongs to a directory
  EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::Optimal);
  EXPECT_TRUE(ColourTreeIsEmpty(Colour.Tree));
}

}  // namespace
