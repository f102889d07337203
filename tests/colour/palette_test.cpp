// The computed palettes, the palette preparation and the palette files written.
#include "colour/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "colour/colour_test_support.h"
#include "colour/colour_tree.h"
#include "core/job_settings.h"
#include "platform/console.h"
#include "support/run_program.h"

namespace {

using PaletteTest = ColourTest;

TEST_F(PaletteTest, TwoGreyLevelsFillTwoEntriesAndLeaveTheRest) {
  // A marker colour that the ramp does not produce, so entries it leaves alone can be told from
  // those it writes.
  Palette.fill({7, 7, 7});
  JobSettings.GreyLevels = 2;
  BuildGreyRamp();
  // Entry n is n << 7, so the top of a two-level ramp is 128, not 255.
  EXPECT_EQ(JobSettings.GreyShift, 7);
  EXPECT_EQ(Palette[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(Palette[1], (Rgb{128, 128, 128}));
  EXPECT_EQ(Palette[2], (Rgb{7, 7, 7}));
  EXPECT_EQ(Palette[255], (Rgb{7, 7, 7}));
}

// "/G" without a number: 64 levels for an FLI, 256 otherwise.
TEST_F(PaletteTest, GreyLevelsOfPlainGreySwitchFollowTheOutput) {
  struct Case {
    const char* Name;
    OutputFormatCode Format;
    int16_t Width;
    int16_t Height;
    bool Flc;
    int16_t Levels;
    uint8_t Shift;
  };
  // Levels and shift belong together: 64 << 2 and 256 << 0 both make 256. Only the first case gets
  // 64 levels; each of the others changes the size, the format or the /FLC switch.
  const Case cases[] = {
      {"320 x 200 flic", OutputFormatCode::Flic, 320, 200, false, 64, 2},
      {"320 x 200 flic with /FLC", OutputFormatCode::Flic, 320, 200, true, 256, 0},
      {"640 x 480 flic", OutputFormatCode::Flic, 640, 480, false, 256, 0},
      {"320 x 200 GIF stills", OutputFormatCode::Gif, 320, 200, false, 256, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetColourState(Colour);
    JobSettings.OutputFormat = c.Format;
    JobSettings.OutputWidth = c.Width;
    JobSettings.OutputHeight = c.Height;
    JobSettings.FlcOutput = c.Flc;
    // BuildGreyRamp replaces the -1 with the number it chose, so it has to be set again for every
    // case.
    JobSettings.GreyLevels = -1;
    BuildGreyRamp();
    EXPECT_EQ(JobSettings.GreyLevels, c.Levels);
    EXPECT_EQ(JobSettings.GreyShift, c.Shift);
    EXPECT_EQ(Palette[1], (Rgb{static_cast<uint8_t>(1 << c.Shift), static_cast<uint8_t>(1 << c.Shift),
                               static_cast<uint8_t>(1 << c.Shift)}));
    // The same value as (Levels - 1) << Shift: 63 << 2 = 252.
    const uint8_t top = static_cast<uint8_t>(256 - (1 << c.Shift));  // 252 for 64 levels, 255 for 256
    EXPECT_EQ(Palette[c.Levels - 1], (Rgb{top, top, top}));
  }
}

// The index holds three bits of red, three of green and two of blue, from the top down. 0x1C is
// 000 111 00, green 7 of 7, which gives 7 * 32 = 224; blue goes in steps of 64, so its highest
// value is 192. Entry 255 is therefore not pure white.
TEST_F(PaletteTest, ThreeThreeTwoPaletteEntries) {
  Build332();
  EXPECT_EQ(Palette[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(Palette[255], (Rgb{224, 224, 192}));
  EXPECT_EQ(Palette[0x1C], (Rgb{0, 224, 0}));
  EXPECT_EQ(Palette[0xE0], (Rgb{224, 0, 0}));
  EXPECT_EQ(Palette[0x03], (Rgb{0, 0, 192}));
}

// A palette from a file composes no frame.
ComposedFrame NoFrameExpected(uint32_t) {
  // ADD_FAILURE records the failure but does not leave the function, so a frame must still be
  // returned. The statics outlive the call, in case the frame only refers to them.
  ADD_FAILURE() << "a frame was composed";
  static PictureBuffer none;
  static const DrawnRectangle nothingDrawn;
  return {none, nothingDrawn, false};
}

TEST_F(PaletteTest, PaletteFromAFileIsBuiltFromTheTree) {
  JobSettings.PaletteKind = PaletteKindCode::FromFile;
  AddColour(Colour.Tree, 10, 200, 30, 1);
  PreparePalette(Colour, NoFrameExpected);
  // One colour was added above, so PreparePalette itself brings the other 20 leaves.
  EXPECT_EQ(ColourTreeLeafCount(Colour.Tree), 21);
  // Looks the index up through the tree, as the test does not fix the order of the entries. An
  // exact match shows that the colour was not averaged with another.
  EXPECT_EQ(Palette[LookupIndex(Colour.Tree, 10, 200, 30)], (Rgb{10, 200, 30}));
}

// The kind says the palette comes from a file, but no colour was put into the tree. The run must
// end there instead of going on with an empty palette.
TEST_F(PaletteTest, NoColourToMakeAPaletteFromEndsTheRun) {
  JobSettings.PaletteKind = PaletteKindCode::FromFile;
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        PreparePalette(Colour, NoFrameExpected);
      },
      testing::ExitedWithCode(1),
      testing::Matcher<const std::string&>(
          "\nERROR: No colours to make a palette from; no output written.\nAborting.\n"));
}

TEST_F(PaletteTest, PaletteFilesHoldSixBitBytesOrTextLines) {
  TempDir directory;
  // Red rises, green falls and blue rises at half speed, so swapped components or shifted entries
  // would show in the files.
  for (int index = 0; index < 256; ++index)
    Palette[index] = {static_cast<uint8_t>(index), static_cast<uint8_t>(255 - index), static_cast<uint8_t>(index / 2)};
  JobSettings.OutputName = (directory / "pal").string();
  WriteColFile();
  WriteMapFile();

  // OutputName ends in "pal", but the file is opened as "PAL.COL": the case matters on file
  // systems that tell the two apart.
  const std::string col = ReadFileBytes(directory / "PAL.COL");
  ASSERT_EQ(col.size(), 768u);
  EXPECT_EQ(static_cast<uint8_t>(col[0]), 0);
  EXPECT_EQ(static_cast<uint8_t>(col[1]), 63);  // 255 is stored as 63
  // Entry 200 is (200, 55, 100); dropping the low two bits gives 50, 13 and 25.
  EXPECT_EQ(static_cast<uint8_t>(col[3 * 200]), 50);
  EXPECT_EQ(static_cast<uint8_t>(col[3 * 200 + 1]), 13);
  EXPECT_EQ(static_cast<uint8_t>(col[3 * 200 + 2]), 25);

  const std::string map = ReadFileBytes(directory / "PAL.MAP");
  // The MAP file keeps the full 8-bit values, so 255 stays 255 here. Three lines of 9 characters,
  // line ends included, make the 27.
  EXPECT_EQ(map.substr(0, 27), "0 255 0\r\n1 254 0\r\n2 253 1\r\n");
  EXPECT_EQ(map.substr(map.size() - 11), "255 0 127\r\n");
  size_t lines = 0;
  // Steps past both characters of each line end, so every "\r\n" counts once.
  for (size_t at = map.find("\r\n"); at != std::string::npos; at = map.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 256u);
}

// Only the part after the last slash is upper-cased, so the directory "work" keeps its case. A
// name without an extension gets the new one appended.
TEST_F(PaletteTest, PaletteFileNameReplacesTheExtensionAndUpperCasesTheFilePart) {
  JobSettings.OutputName = "work/pal.xyz";
  EXPECT_EQ(PaletteFileName("MAP"), "work/PAL.MAP");
  JobSettings.OutputName = "PALETTE";
  EXPECT_EQ(PaletteFileName("COL"), "PALETTE.COL");
}

}  // namespace
