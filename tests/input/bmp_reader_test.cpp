#include "input/bmp_reader.h"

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

class BmpReaderTest : public ReaderTest {
 protected:
  BmpReaderTest() : ReaderTest(ReadBmp, "T.BMP") {}
};

// The 14-byte file header and the 40-byte information header.
struct Header {
  char Id[3] = "BM";
  uint32_t DataOffset = 54;
  uint32_t HeaderSize = 40;
  int32_t Width = 1;
  int32_t Height = 1;
  uint16_t Planes = 1;
  uint16_t Bits = 24;
  uint32_t Compression = 0;
  uint32_t ImageSize = 0;
  uint32_t ColoursUsed = 0;
};

void PutWord(Bytes& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes BmpFile(const Header& h, std::initializer_list<Bytes> rest = {}) {
  Bytes file = {static_cast<uint8_t>(h.Id[0]), static_cast<uint8_t>(h.Id[1])};
  PutWord(file, 0, 4);  // file size
  PutWord(file, 0, 4);  // reserved
  PutWord(file, h.DataOffset, 4);
  PutWord(file, h.HeaderSize, 4);
  PutWord(file, static_cast<uint32_t>(h.Width), 4);
  PutWord(file, static_cast<uint32_t>(h.Height), 4);
  PutWord(file, h.Planes, 2);
  PutWord(file, h.Bits, 2);
  PutWord(file, h.Compression, 4);
  PutWord(file, h.ImageSize, 4);
  PutWord(file, 2835, 4);  // resolution
  PutWord(file, 2835, 4);
  PutWord(file, h.ColoursUsed, 4);
  PutWord(file, 0, 4);     // important colours
  for (const Bytes& part : rest) file.insert(file.end(), part.begin(), part.end());
  return file;
}

// Entry i of the colour table: blue i, green 255 - i, red 7, reserved 99.
Bytes ColourTable() {
  Bytes table;
  for (int i = 0; i < 256; ++i) table.insert(table.end(), {uint8_t(i), uint8_t(255 - i), 7, 99});
  return table;
}

// Every BMP fixture against its reference, as Pillow decodes it: standard
// and old row padding, bottom-up and top-down rows, the 124-byte header.
class BmpFixtureTest : public BmpReaderTest, public testing::WithParamInterface<const char*> {};

TEST_P(BmpFixtureTest, MatchesReference) {
  const std::string name = GetParam();
  const PillowReading expected = ReadRgbaWithPillow(kPictureDir / (name + ".ref.png"));
  ReadFile(kPictureDir / (name + ".bmp"));
  EXPECT_EQ(read_.Layout, name.starts_with("bmp8") ? kLayoutIndexed : kLayoutBgra);
  EXPECT_EQ(std::to_string(read_.Width) + " " + std::to_string(read_.Height), expected.Size);
  EXPECT_TRUE(PictureRgba(buffer_, read_.Layout) == expected.Rgba) << name << ": pixels differ from the reference";
}

constexpr const char* kBmpFixtures[] = {"bmp8_34x5",          "bmp8_pil_34x5",         "bmp8_7x5_qorpad",
                                        "bmp16_7x5",          "bmp24_34x5",            "bmp24_im3_34x5",
                                        "bmp24_7x5_std",      "bmp24_7x5_qorpad",      "bmp24_topdown_7x5",
                                        "bmp24_hdr124_7x5"};

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpFixtureTest, testing::ValuesIn(kBmpFixtures),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(BmpReaderTest, SixteenBitWordsGiveEightTimesTheirFiveBitChannels) {
  // Low byte 0x1F, high byte 0x7C: blue and red 31, green 0; then bit 15
  // alone, which carries nothing. Row of 4 bytes: no padding.
  ReadBytes(BmpFile({.Width = 2, .Bits = 16}, {{0x1F, 0x7C, 0x00, 0x80}}));
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  EXPECT_EQ(Row(0), (Bytes{248, 0, 248, 255, 0, 0, 0, 255}));
}

TEST_F(BmpReaderTest, ColourTableFillsTheWholePaletteWithOpaqueEntries) {
  InputPalette.fill({1, 1, 1, 1});
  // 8-bit, 3 wide, 2 rows of 4 bytes each; the bottom row is stored first.
  ReadBytes(BmpFile({.DataOffset = 1078, .Width = 3, .Height = 2, .Bits = 8, .ColoursUsed = 16},
                    {ColourTable(), {1, 2, 3, 0, 4, 5, 255, 0}}));
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
  EXPECT_EQ(Row(0), (Bytes{4, 5, 255}));
  EXPECT_EQ(Row(1), (Bytes{1, 2, 3}));
  EXPECT_EQ(InputPalette[0], (std::array<uint8_t, 4>{0, 255, 7, 255}));
  EXPECT_EQ(InputPalette[255], (std::array<uint8_t, 4>{255, 0, 7, 255}));
}

// The newer information headers are read as the 40-byte one; the pixels
// start after the whole header and the colour table.
TEST_F(BmpReaderTest, LongerInformationHeadersArePassedOver) {
  for (const uint32_t headerSize : {108u, 124u}) {
    ReadBytes(BmpFile({.DataOffset = 14 + headerSize + 1024, .HeaderSize = headerSize, .Width = 2, .Bits = 8},
                      {Bytes(headerSize - 40, 0xEE), ColourTable(), {9, 200, 0, 0}}));
    EXPECT_EQ(Row(0), (Bytes{9, 200})) << headerSize;
    FreePicture(buffer_);
  }
}

// Rows are padded to a multiple of 4 bytes, unless the image-size field
// matches the older rule of (row bytes mod 4) and not the standard one.
TEST_F(BmpReaderTest, RowPaddingFollowsTheImageSizeField) {
  struct Case {
    uint32_t ImageSize;
    Bytes Pixels;  // two rows of one 24-bit pixel, bottom row first
  };
  const Case cases[] = {
      {0, {1, 2, 3, 0, 4, 5, 6}},            // no size given: 1 padding byte, none after the last row
      {8, {1, 2, 3, 0, 4, 5, 6, 0}},         // the standard size
      {12, {1, 2, 3, 0, 0, 0, 4, 5, 6}},     // (3 + 3) x 2: 3 padding bytes
      {13, {1, 2, 3, 0, 4, 5, 6, 0, 0}},     // neither: standard
  };
  for (const Case& c : cases) {
    ReadBytes(BmpFile({.Width = 1, .Height = 2, .ImageSize = c.ImageSize}, {c.Pixels}));
    EXPECT_EQ(Row(1), (Bytes{1, 2, 3, 255})) << c.ImageSize;
    EXPECT_EQ(Row(0), (Bytes{4, 5, 6, 255})) << c.ImageSize;
    FreePicture(buffer_);
  }
}

TEST_F(BmpReaderTest, SizeReaderTakesTheHeaderAndTurnsANegativeHeight) {
  const Bytes file = BmpFile({.Width = 300, .Height = -40, .Planes = 3, .Bits = 32});
  WriteFileBytes(dir_ / "S.BMP", std::string(file.begin(), file.end()));
  ASSERT_TRUE(OpenInputFile((dir_ / "S.BMP").string()));
  const PictureShape size = ReadBmpSize("S.BMP");
  CloseInputFile();
  EXPECT_EQ(size.Width, 300);
  EXPECT_EQ(size.Height, 40);
}

class BmpRejectionTest : public BmpReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(BmpRejectionTest, EndsTheRunWithTheMessage) {
  ExpectRejected(GetParam());
}

const Bytes kPixel = {1, 2, 3, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRejectionTest,
    testing::Values(
        // Each file breaks one rule; the checks come in this order.
        RejectionCase{"IdentifierBA", BmpFile({.Id = "BA", .Planes = 2}, {kPixel}),
                      "This is not a DIB (id is not \"BM\")."},
        RejectionCase{"TwoPlanes", BmpFile({.Planes = 2, .Bits = 32}, {kPixel}), "ERROR: More than one plane."},
        RejectionCase{"ThirtyTwoBits", BmpFile({.Bits = 32, .Compression = 1}, {kPixel}),
                      "Only 8-, 16-, and 24-bit DIB/BMPs supported."},
        RejectionCase{"FourBits", BmpFile({.Bits = 4}, {kPixel}), "Only 8-, 16-, and 24-bit DIB/BMPs supported."},
        RejectionCase{"RunLengthCompression", BmpFile({.Bits = 8, .Compression = 1, .ColoursUsed = 3}, {kPixel}),
                      "DIB/BMP compression not yet supported."},
        RejectionCase{"PaletteCount", BmpFile({.Bits = 8, .ColoursUsed = 17}, {kPixel}),
                      "Incorrect number of palette entries17"},
        RejectionCase{"PaletteCountSixteenBits", BmpFile({.Bits = 16, .ColoursUsed = 1}, {kPixel}),
                      "Incorrect number of palette entries1"},
        // Only 24-bit pictures may name any number of colours: the
        // mismatch here is the offset, not the count.
        RejectionCase{"PaletteCountTrueColour", BmpFile({.DataOffset = 55, .ColoursUsed = 17}, {kPixel}),
                      "Something is wrong. Location should be 55 but is 54."},
        // A 16-entry table is still read as 256 entries.
        RejectionCase{"SixteenColourTable",
                      BmpFile({.DataOffset = 118, .Bits = 8, .ColoursUsed = 16}, {ColourTable(), kPixel}),
                      "Something is wrong. Location should be 118 but is 1078."},
        RejectionCase{"LongHeaderNotCounted",
                      BmpFile({.HeaderSize = 124, .Width = 1}, {Bytes(84, 0), kPixel}),
                      "Something is wrong. Location should be 54 but is 138."},
        RejectionCase{"ZeroWidth", BmpFile({.Width = 0}, {kPixel}), "T.BMP has a width or height of 0."},
        RejectionCase{"ZeroHeight", BmpFile({.Height = 0}, {kPixel}), "T.BMP has a width or height of 0."},
        RejectionCase{"NegativeWidth", BmpFile({.Width = -2}, {kPixel}), "T.BMP has a negative width."},
        // The data ends inside the top row; the last row's padding may be missing.
        RejectionCase{"Truncated", BmpFile({.Width = 2, .Height = 2}, {Bytes(8, 0), {1, 2, 3, 4, 5}}),
                      "T.BMP ends early: File truncated?"},
        RejectionCase{"HugeHeight", BmpFile({.Width = 1, .Height = -2147483647 - 1}, {Bytes(100, 0)}),
                      "T.BMP ends early: File truncated?"}),
    RejectionCaseName);

// ---------------------------------------------------------------------------
// Whole runs: each fixture written as a Targa file, read back by Pillow.

struct ProgramCase {
  const char* Fixture;
  const char* Bits;  // "/B24", or "/B8" with "/NM" for colour-mapped pictures
};

class BmpProgramTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(BmpProgramTest, TargaOutputMatchesReference) {
  ExpectStillMatchesReference(GetParam().Fixture, "bmp", GetParam().Bits);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BmpProgramTest,
    testing::Values(ProgramCase{"bmp8_34x5", "/B8"}, ProgramCase{"bmp8_pil_34x5", "/B8"},
                    ProgramCase{"bmp8_7x5_qorpad", "/B8"}, ProgramCase{"bmp8_34x5", "/B24"},
                    ProgramCase{"bmp16_7x5", "/B24"}, ProgramCase{"bmp24_34x5", "/B24"},
                    ProgramCase{"bmp24_im3_34x5", "/B24"}, ProgramCase{"bmp24_7x5_std", "/B24"},
                    ProgramCase{"bmp24_7x5_qorpad", "/B24"}, ProgramCase{"bmp24_topdown_7x5", "/B24"},
                    ProgramCase{"bmp24_hdr124_7x5", "/B24"}),
    [](const testing::TestParamInfo<ProgramCase>& info) {
      return std::string(info.param.Fixture) + "_" + (info.param.Bits + 1);
    });

// A DIB is the same format; the transcript names the picture once.
TEST(BmpProgramTranscriptTest, DibIsReadLikeBmp) {
  TempDir directory;
  fs::copy_file(kPictureDir / "bmp24_7x5_std.bmp", directory / "P.DIB");
  const ProgramResult run = RunProgram(QOR_BINARY, {"P.DIB", "/FT", "/B24"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::vector<std::string> lines = Lines(MaskElapsed(run.Out));
  ASSERT_GT(lines.size(), 2u);
  lines.erase(lines.begin(), lines.begin() + 2);  // the banner
  EXPECT_EQ(lines, (std::vector<std::string>{" (1 of 1) Reading P.DIB, 100%", "          Saving P.TGA, 100%",
                                             " (Time: # seconds.)Total time: # seconds."}));
  EXPECT_EQ(ReadRgbaWithPillow(directory / "P.TGA").Rgba,
            ReadRgbaWithPillow(kPictureDir / "bmp24_7x5_std.ref.png").Rgba);
}

// A picture whose file breaks a rule ends the whole run with exit code 1.
TEST(BmpProgramTranscriptTest, RejectedPictureEndsTheRun) {
  TempDir directory;
  std::string file = ReadFileBytes(kPictureDir / "bmp24_7x5_std.bmp");
  file[1] = 'A';
  WriteFileBytes(directory / "X.BMP", file);
  const ProgramResult run = RunProgram(QOR_BINARY, {"X.BMP", "/FT", "/B24"}, directory.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "\nERROR: This is not a DIB (id is not \"BM\").\nAborting.\n");
  EXPECT_FALSE(fs::exists(directory / "X.TGA"));
}

}  // namespace
