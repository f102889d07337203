/*
 * Checks the file name and text helpers by comparing returned strings with fixed expectations; no
 * file is opened.
 */
#include "core/file_names.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
  const char* Input;
  const char* Expected;
};

// "ANIM.FLIC" gives "FLI". A dot in a directory part does not count, whichever slash follows it.
TEST(FileNamesTest, ExtensionOfTakesAtMostThreeCharactersAfterTheLastDot) {
  const TextCase cases[] = {
      {"PIC.TGA", "TGA"},       {"ANIM.FLIC", "FLI"}, {"a.b.gif", "gif"}, {"NOEXT", ""},
      {"DIR.X/PIC", ""},        {"DIR.X\\PIC", ""},   {"PIC.", ""},       {"../frames/f1.tga", "tga"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ExtensionOf(c.Input), c.Expected) << c.Input;
}

// Only the part after the last dot is replaced, and an empty name stays empty instead of becoming
// ".TGA".
TEST(FileNamesTest, ForceExtensionReplacesOrAddsTheExtension) {
  EXPECT_EQ(ForceExtension("ANIM", "FLI"), "ANIM.FLI");
  EXPECT_EQ(ForceExtension("ANIM.FLC", "FLI"), "ANIM.FLI");
  EXPECT_EQ(ForceExtension("a.b.c", "MAP"), "a.b.MAP");
  EXPECT_EQ(ForceExtension("out.d/PLANET", "TGA"), "out.d/PLANET.TGA");
  EXPECT_EQ(ForceExtension("", "TGA"), "");
}

TEST(FileNamesTest, JustFileNameCutsAtEitherSeparatorButNotAtColon) {
  const TextCase cases[] = {
      {"frames/f001.tga", "f001.tga"}, {"D:\\PICS\\A.TGA", "A.TGA"}, {"C:PIC.TGA", "C:PIC.TGA"}, {"A.TGA", "A.TGA"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(JustFileName(c.Input), c.Expected) << c.Input;
}

TEST(FileNamesTest, TextRoutines) {
  EXPECT_EQ(Trim("  /K2  "), "/K2");
  EXPECT_EQ(Trim("\t/K2 "), "\t/K2");  // only spaces count
  EXPECT_EQ(Trim("   "), "");
  // The byte 0xE9 lies outside ASCII and must come back unchanged.
  EXPECT_EQ(UpperCase("frame-01.tga\xE9"), "FRAME-01.TGA\xE9");
  EXPECT_EQ(PadLeft("7", '0', 3), "007");
  // Text already longer than the width is returned whole, not cut.
  EXPECT_EQ(PadLeft("1234", '0', 3), "1234");
  EXPECT_EQ(PadRight("AB", ' ', 4), "AB  ");
  EXPECT_EQ(HexWord(0x0A1F), "0A1F");
  EXPECT_EQ(HexWord(0xFFFF), "FFFF");
  EXPECT_EQ(HexWord(0), "0000");
}

}  // namespace
