#include "input/pcx_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPictureDir = fs::path(TEST_DATA_DIR) / "pictures";

using Bytes = std::vector<uint8_t>;
using Colour = std::array<uint8_t, 4>;

class PcxReaderTest : public ReaderTest {
 protected:
  PcxReaderTest() : ReaderTest(ReadPcx, "T.PCX") {}
};

// The header fields the reader uses; the rest of the 128 bytes as a common
// writer sets them.
struct Header {
  uint8_t Bits = 8;
  uint16_t XMin = 0;
  uint16_t YMin = 0;
  uint16_t XMax = 0;
  uint16_t YMax = 0;
  uint8_t Planes = 1;
  uint16_t BytesPerLine = 1;
};

Bytes PcxFile(const Header& h, std::initializer_list<Bytes> rest = {}) {
  Bytes file(128, 0);
  file[0] = 10;  // manufacturer
  file[1] = 5;   // version
  file[2] = 1;   // run-length encoding
  file[3] = h.Bits;
  const uint16_t words[] = {h.XMin, h.YMin, h.XMax, h.YMax};
  for (int i = 0; i < 4; ++i) {
    file[4 + 2 * i] = static_cast<uint8_t>(words[i]);
    file[5 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
  }
  file[65] = h.Planes;
  file[66] = static_cast<uint8_t>(h.BytesPerLine);
  file[67] = static_cast<uint8_t>(h.BytesPerLine >> 8);
  for (const Bytes& part : rest) file.insert(file.end(), part.begin(), part.end());
  return file;
}

// The 769 bytes at the end of the file: the marker byte, then entry i as
// red i, green 255 - i, blue 7.
Bytes PaletteTail(uint8_t marker) {
  Bytes tail = {marker};
  for (int i = 0; i < 256; ++i) tail.insert(tail.end(), {uint8_t(i), uint8_t(255 - i), 7});
  return tail;
}

// Every PCX fixture against its reference, as Pillow decodes it.
class PcxFixtureTest : public PcxReaderTest, public testing::WithParamInterface<const char*> {};

TEST_P(PcxFixtureTest, MatchesReference) {
  const std::string name = GetParam();
  const PillowReading expected = ReadRgbaWithPillow(kPictureDir / (name + ".ref.png"));
  ReadFile(kPictureDir / (name + ".pcx"));
  EXPECT_EQ(read_.Layout, name.starts_with("pcx8") ? kLayoutIndexed : kLayoutBgra);
  EXPECT_EQ(std::to_string(read_.Width) + " " + std::to_string(read_.Height), expected.Size);
  EXPECT_TRUE(PictureRgba(buffer_, read_.Layout, palette_) == expected.Rgba)
      << name << ": pixels differ from the reference";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PcxFixtureTest,
                         testing::Values("pcx8_7x5_pil", "pcx8_33x17_cross", "pcx24_7x5_pil", "pcx24_33x17_nb",
                                         "pcx24_33x17_im"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(PcxReaderTest, RunOfSixtyThreeCarriesIntoTheNextLine) {
  // 60 wide: 50 literal bytes, then a run of 63 sevens, 10 of them in this line.
  Bytes literals;
  for (uint8_t i = 0; i < 50; ++i) literals.push_back(i);
  ReadBytes(PcxFile({.XMax = 59, .YMax = 1, .BytesPerLine = 60},
                    {literals, {0xFF, 7}, {100, 101, 102, 103, 104, 105, 106}}));
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
  Bytes row0 = literals;
  row0.insert(row0.end(), 10, 7);
  Bytes row1(53, 7);
  row1.insert(row1.end(), {100, 101, 102, 103, 104, 105, 106});
  EXPECT_EQ(Row(0), row0);
  EXPECT_EQ(Row(1), row1);
}

TEST_F(PcxReaderTest, ThreePlanesAreRedGreenBlueLinesAndRunsCrossRows) {
  // The blue line of the top row ends in a run of 5, which fills the red
  // line of the next row and the start of its green line.
  ReadBytes(PcxFile({.XMax = 1, .YMax = 1, .Planes = 3, .BytesPerLine = 2},
                    {{10, 11}, {20, 21}, {0xC5, 30}, {40}, {50, 51}}));
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  EXPECT_EQ(Row(0), (Bytes{30, 20, 10, 255, 30, 21, 11, 255}));
  EXPECT_EQ(Row(1), (Bytes{50, 30, 30, 255, 51, 40, 30, 255}));
}

TEST_F(PcxReaderTest, CountOfZeroWritesNothing) {
  ReadBytes(PcxFile({.XMax = 2, .BytesPerLine = 3}, {{0xC0, 5, 0xC0, 0xC2, 6}}));
  EXPECT_EQ(Row(0), (Bytes{5, 6, 6}));
}

// Lines shorter than the picture is wide leave the rest of each row 0
// (opaque black in true colour); a run longer than the line goes on in the
// next one.
TEST_F(PcxReaderTest, BytesPerLineFewerThanTheWidth) {
  ReadBytes(PcxFile({.XMax = 2, .Planes = 3, .BytesPerLine = 2}, {{1, 2, 3, 4, 5, 6}}));
  EXPECT_EQ(Row(0), (Bytes{5, 3, 1, 255, 6, 4, 2, 255, 0, 0, 0, 255}));
  FreePicture(buffer_);

  ReadBytes(PcxFile({.XMax = 2, .YMax = 1, .BytesPerLine = 2}, {{0xC3, 9, 8}}));
  EXPECT_EQ(Row(0), (Bytes{9, 9, 0}));
  EXPECT_EQ(Row(1), (Bytes{9, 8, 0}));
  FreePicture(buffer_);

  // No bytes per line at all: nothing is decoded, nothing hangs.
  ReadBytes(PcxFile({.XMax = 3, .YMax = 2, .BytesPerLine = 0}, {{0xFF, 1}}));
  EXPECT_EQ(Row(2), (Bytes{0, 0, 0, 0}));
}

TEST_F(PcxReaderTest, ColourTableNeedsItsMarker) {
  palette_.fill({1, 2, 3, 4});
  // Index 255 can only be stored as a run.
  ReadBytes(PcxFile({.XMax = 1, .BytesPerLine = 2}, {{0, 0xC1, 255}, PaletteTail(12)}));
  EXPECT_EQ(Row(0), (Bytes{0, 255}));
  EXPECT_EQ(palette_[0], (Colour{7, 255, 0, 255}));
  EXPECT_EQ(palette_[255], (Colour{7, 0, 255, 255}));
  FreePicture(buffer_);

  // Without the marker the palette stays as the last picture left it.
  palette_.fill({1, 2, 3, 4});
  ReadBytes(PcxFile({.XMax = 1, .BytesPerLine = 2}, {{0, 0xC1, 255}, PaletteTail(11)}));
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
  EXPECT_EQ(palette_[0], (Colour{1, 2, 3, 4}));
  EXPECT_EQ(palette_[255], (Colour{1, 2, 3, 4}));
}

TEST_F(PcxReaderTest, SizeReaderTakesTheInclusiveBounds) {
  struct Case {
    Header Fields;
    int32_t Width, Height;
  };
  const Case cases[] = {
      {{.XMax = 319, .YMax = 199}, 320, 200},
      {{.Bits = 1, .XMin = 10, .YMin = 5, .XMax = 19, .YMax = 5, .Planes = 4}, 10, 1},
  };
  for (const Case& c : cases) {
    const Bytes file = PcxFile(c.Fields, {{0}});
    WriteFileBytes(dir_ / "S.PCX", std::string(file.begin(), file.end()));
    ASSERT_TRUE(OpenInputFile((dir_ / "S.PCX").string()));
    const PictureShape size = ReadPcxSize("S.PCX");
    CloseInputFile();
    EXPECT_EQ(size.Width, c.Width);
    EXPECT_EQ(size.Height, c.Height);
  }
}

class PcxRejectionTest : public PcxReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(PcxRejectionTest, EndsTheRunWithTheMessage) {
  ExpectRejected(GetParam());
}

constexpr const char* kOnlyEightBit = "Only 8-bit, and 24-bit PCX files are supported.";

INSTANTIATE_TEST_SUITE_P(
    Cases, PcxRejectionTest,
    testing::Values(
        RejectionCase{"OneBit", PcxFile({.Bits = 1}, {Bytes(8, 0)}), kOnlyEightBit},
        RejectionCase{"FourPlanes", PcxFile({.Planes = 4}, {Bytes(8, 0)}), kOnlyEightBit},
        RejectionCase{"TwoPlanes", PcxFile({.Planes = 2}, {Bytes(8, 0)}), kOnlyEightBit},
        RejectionCase{"FourBitsFourPlanes", PcxFile({.Bits = 4, .Planes = 4}, {Bytes(8, 0)}), kOnlyEightBit},
        // x max one below x min: the width wraps to 0.
        RejectionCase{"ZeroWidth", PcxFile({.XMin = 5, .XMax = 4}, {Bytes(8, 0)}), "T.PCX has a width or height of 0."},
        RejectionCase{"EndsInsideALine", PcxFile({.XMax = 3, .YMax = 1, .BytesPerLine = 4}, {{1, 2, 3, 4, 5}}),
                      "T.PCX ends early: File truncated?"},
        RejectionCase{"EndsAfterACount", PcxFile({.XMax = 3, .BytesPerLine = 4}, {{1, 2, 3, 0xC5}}),
                      "T.PCX ends early: File truncated?"},
        // About 1 KB of runs behind a header of 65535 x 65535 in three planes:
        // found before the picture is allocated.
        RejectionCase{"HugeHeader",
                      PcxFile({.XMax = 65534, .YMax = 65534, .Planes = 3, .BytesPerLine = 65535}, {Bytes(1000, 0xFF)}),
                      "T.PCX ends early: File truncated?"}),
    RejectionCaseName);

// ---------------------------------------------------------------------------
// Whole runs: each fixture written as a Targa file, read back by Pillow.

struct ProgramCase {
  const char* Fixture;
  const char* Bits;  // "/B24", or "/B8" with "/NM" for colour-mapped pictures
};

class PcxProgramTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(PcxProgramTest, TargaOutputMatchesReference) {
  ExpectStillMatchesReference(GetParam().Fixture, "pcx", GetParam().Bits);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PcxProgramTest,
    testing::Values(ProgramCase{"pcx8_7x5_pil", "/B8"}, ProgramCase{"pcx8_33x17_cross", "/B8"},
                    ProgramCase{"pcx8_33x17_cross", "/B24"}, ProgramCase{"pcx24_7x5_pil", "/B24"},
                    ProgramCase{"pcx24_33x17_nb", "/B24"}, ProgramCase{"pcx24_33x17_im", "/B24"}),
    [](const testing::TestParamInfo<ProgramCase>& info) {
      return std::string(info.param.Fixture) + "_" + (info.param.Bits + 1);
    });

TEST(PcxProgramTranscriptTest, ReadsAndSavesOnePicture) {
  TempDir directory;
  fs::copy_file(kPictureDir / "pcx24_33x17_im.pcx", directory / "P.PCX");
  const ProgramResult run = RunProgram(QOR_BINARY, {"P.PCX", "/FT", "/B24"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::vector<std::string> lines = Lines(MaskElapsed(run.Out));
  ASSERT_GT(lines.size(), 2u);
  lines.erase(lines.begin(), lines.begin() + 2);  // the banner
  EXPECT_EQ(lines, (std::vector<std::string>{" (1 of 1) Reading P.PCX, 100%", "          Saving P.TGA, 100%",
                                             " (Time: # seconds.)Total time: # seconds."}));
}

TEST(PcxProgramTranscriptTest, FourPlanesEndTheRun) {
  TempDir directory;
  std::string file = ReadFileBytes(kPictureDir / "pcx24_33x17_im.pcx");
  file[65] = 4;
  WriteFileBytes(directory / "X.PCX", file);
  const ProgramResult run = RunProgram(QOR_BINARY, {"X.PCX", "/FT", "/B24"}, directory.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "\nERROR: Only 8-bit, and 24-bit PCX files are supported.\nAborting.\n");
  EXPECT_FALSE(fs::exists(directory / "X.TGA"));
}

}  // namespace
