#include "input/bmp_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/bmp_kinds.h"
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

// The same header in the 12-byte OS/2 form: 16-bit width and height.
Bytes Os2File(uint32_t dataOffset, uint16_t width, uint16_t height, uint16_t bits, std::initializer_list<Bytes> rest) {
  Bytes file = {'B', 'M'};
  PutWord(file, 0, 4);
  PutWord(file, 0, 4);
  PutWord(file, dataOffset, 4);
  PutWord(file, 12, 4);
  PutWord(file, width, 2);
  PutWord(file, height, 2);
  PutWord(file, 1, 2);
  PutWord(file, bits, 2);
  for (const Bytes& part : rest) file.insert(file.end(), part.begin(), part.end());
  return file;
}

Bytes Masks(std::initializer_list<uint32_t> masks) {
  Bytes bytes;
  for (const uint32_t mask : masks) PutWord(bytes, mask, 4);
  return bytes;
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
  EXPECT_TRUE(PictureRgba(buffer_, read_.Layout, palette_) == expected.Rgba)
      << name << ": pixels differ from the reference";
}

constexpr const char* kBmpFixtures[] = {"bmp8_34x5",          "bmp8_pil_34x5",         "bmp8_7x5_qorpad",
                                        "bmp16_7x5",          "bmp24_34x5",            "bmp24_im3_34x5",
                                        "bmp24_7x5_std",      "bmp24_7x5_qorpad",      "bmp24_topdown_7x5",
                                        "bmp24_hdr124_7x5"};

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpFixtureTest, testing::ValuesIn(kBmpFixtures),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Files of every variant that Pillow and ImageMagick write (and some with
// rewritten headers) against the reference picture. Only alpha masks make a
// picture that may be transparent; the size reader agrees with the full reader.
TEST_F(BmpReaderTest, EveryWrittenVariantMatchesItsReference) {
  ASSERT_GE(BmpKinds().size(), 28u);
  for (const BmpKind& kind : BmpKinds()) {
    SCOPED_TRACE(kind.Name);
    const fs::path path = BmpKindsDirectory() / (kind.Name + ".bmp");
    ReadFile(path);
    EXPECT_EQ(read_.Layout, kind.ColourMapped ? kLayoutIndexed : kLayoutBgra);
    EXPECT_EQ(read_.Width, kind.Width);
    EXPECT_EQ(read_.Height, kind.Height);
    EXPECT_TRUE(PictureRgba(buffer_, read_.Layout, palette_) == kind.Rgba) << "pixels differ from the reference";
    EXPECT_EQ(read_.MayBeTransparent, kind.HasAlpha);
    FreePicture(buffer_);

    ASSERT_TRUE(OpenInputFile(path.string()));
    const PictureShape size = ReadBmpSize(kind.Name);
    CloseInputFile();
    EXPECT_EQ(size.Width, kind.Width);
    EXPECT_EQ(size.Height, kind.Height);
  }
}

TEST_F(BmpReaderTest, SixteenBitWordsGiveEightTimesTheirFiveBitChannels) {
  // Low byte 0x1F, high byte 0x7C: blue and red 31, green 0; then bit 15
  // alone, which carries nothing. Row of 4 bytes: no padding.
  ReadBytes(BmpFile({.Width = 2, .Bits = 16}, {{0x1F, 0x7C, 0x00, 0x80}}));
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  EXPECT_EQ(Row(0), (Bytes{248, 0, 248, 255, 0, 0, 0, 255}));
}

// A channel of n bits gives v x 255 / (2^n - 1), truncated; a channel of
// more than 8 bits its top 8 bits.
TEST_F(BmpReaderTest, MaskedChannelsAreScaledToEightBits) {
  struct Case {
    const char* Name;
    Bytes File;
    Bytes Pixel;  // blue, green, red, alpha
  };
  const Case cases[] = {
      // 4-4-4-4, alpha in the top bits (compression 6): 1, 2, 4 and 8 of 15.
      {"16-bit, four masks after the header",
       BmpFile({.DataOffset = 70, .Bits = 16, .Compression = 6},
               {Masks({0x0F00, 0x00F0, 0x000F, 0xF000}), {0x21, 0x84, 0, 0}}),
       {17, 34, 68, 136}},
      // 5-6-5: 31 and 21 of 63 and 1.
      {"16-bit, three masks after the header",
       BmpFile({.DataOffset = 66, .Bits = 16, .Compression = 3}, {Masks({0xF800, 0x07E0, 0x001F}), {0xA1, 0xFA, 0, 0}}),
       {8, 85, 255, 255}},
      // 2-10-10-10: alpha 2 of 3, red 1023, green 512, blue 1.
      {"32-bit, ten-bit channels",
       BmpFile({.DataOffset = 70, .Bits = 32, .Compression = 6},
               {Masks({0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}), {0x01, 0x00, 0xF8, 0xBF}}),
       {0, 128, 255, 170}},
      // 24-bit pixels in masks, red lowest.
      {"24-bit, red and blue swapped",
       BmpFile({.DataOffset = 66, .Bits = 24, .Compression = 3}, {Masks({0x0000FF, 0x00FF00, 0xFF0000}), {1, 2, 3, 0}}),
       {3, 2, 1, 255}},
  };
  for (const Case& c : cases) {
    ReadBytes(c.File);
    EXPECT_EQ(Row(0), c.Pixel) << c.Name;
    FreePicture(buffer_);
  }
}

TEST_F(BmpReaderTest, ColourTableFillsTheWholePaletteWithOpaqueEntries) {
  palette_.fill({1, 1, 1, 1});
  // 8-bit, 3 wide, 2 rows of 4 bytes each; the bottom row is stored first.
  // The table names 16 colours but holds 256 entries, as the pixel data
  // offset shows: all are read.
  ReadBytes(BmpFile({.DataOffset = 1078, .Width = 3, .Height = 2, .Bits = 8, .ColoursUsed = 16},
                    {ColourTable(), {1, 2, 3, 0, 4, 5, 255, 0}}));
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
  EXPECT_EQ(Row(0), (Bytes{4, 5, 255}));
  EXPECT_EQ(Row(1), (Bytes{1, 2, 3}));
  EXPECT_EQ(palette_[0], (std::array<uint8_t, 4>{0, 255, 7, 255}));
  EXPECT_EQ(palette_[255], (std::array<uint8_t, 4>{255, 0, 7, 255}));
}

// A table of fewer entries than indices leaves the others as they were; one
// that names more entries than there are indices gives one per index and
// the pixels still start at their offset.
TEST_F(BmpReaderTest, EntriesTheTableDoesNotHoldKeepTheirColours) {
  const Bytes table = ColourTable();
  palette_.fill({1, 1, 1, 1});
  ReadBytes(BmpFile({.DataOffset = 66, .Width = 2, .Bits = 4, .ColoursUsed = 3},
                    {Bytes(table.begin(), table.begin() + 12), {0x21, 0, 0, 0}}));
  EXPECT_EQ(Row(0), (Bytes{2, 1}));
  EXPECT_EQ(palette_[2], (std::array<uint8_t, 4>{2, 253, 7, 255}));
  EXPECT_EQ(palette_[3], (std::array<uint8_t, 4>{1, 1, 1, 1}));
  FreePicture(buffer_);

  Bytes longTable = table;
  longTable.insert(longTable.end(), 44 * 4, 0xEE);
  ReadBytes(BmpFile({.DataOffset = 54 + 300 * 4, .Width = 2, .Bits = 8, .ColoursUsed = 300},
                    {longTable, {9, 200, 0, 0}}));
  EXPECT_EQ(Row(0), (Bytes{9, 200}));
  EXPECT_EQ(palette_[255], (std::array<uint8_t, 4>{255, 0, 7, 255}));
}

// Gaps between the headers (or the table) and the pixel data are passed over.
TEST_F(BmpReaderTest, ThePixelsStartAtTheDataOffset) {
  ReadBytes(BmpFile({.DataOffset = 57, .Width = 1, .ColoursUsed = 17}, {{0xEE, 0xEE, 0xEE, 1, 2, 3, 0}}));
  EXPECT_EQ(Row(0), (Bytes{1, 2, 3, 255}));
  FreePicture(buffer_);
  const Bytes table = ColourTable();
  ReadBytes(BmpFile({.DataOffset = 54 + 8 + 3, .Width = 8, .Bits = 1, .ColoursUsed = 2},
                    {Bytes(table.begin(), table.begin() + 8), {0xEE, 0xEE, 0xEE, 0xA5, 0, 0, 0}}));
  EXPECT_EQ(Row(0), (Bytes{1, 0, 1, 0, 0, 1, 0, 1}));
}

// The newer information headers start with the 40-byte fields; the rest is
// passed over, and so are colour masks of uncompressed pictures.
TEST_F(BmpReaderTest, LongerInformationHeadersArePassedOver) {
  for (const uint32_t headerSize : {52u, 56u, 64u, 108u, 124u}) {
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

// Run-length codes, bottom row first: runs, absolute runs padded to an even
// byte count, end of line, delta, end of picture; pixels past the right
// edge are dropped and pixels never set are index 0.
TEST_F(BmpReaderTest, RunLengthCodesFillTheRows) {
  const Bytes table = ColourTable();
  const Bytes twoEntries(table.begin(), table.begin() + 8);
  struct Case {
    const char* Name;
    Bytes File;
    std::vector<Bytes> Rows;  // top row first
  };
  const Case cases[] = {
      {"8-bit", BmpFile({.DataOffset = 62, .Width = 5, .Height = 4, .Bits = 8, .Compression = 1, .ColoursUsed = 2},
                        {twoEntries,
                         {3, 7, 0, 3, 1, 2, 3, 0, 2, 9, 0, 0,  // 7 7 7 1 2, then 3 and two 9s past the edge
                          0, 2, 1, 1,                          // delta: right 1, up 1
                          2, 5, 0, 0,                          // two 5s from column 1
                          0, 4, 10, 11, 12, 13, 0, 1}}),       // an absolute run of 4, end of picture
       {{10, 11, 12, 13, 0}, {0, 5, 5, 0, 0}, {0, 0, 0, 0, 0}, {7, 7, 7, 1, 2}}},
      {"4-bit", BmpFile({.DataOffset = 62, .Width = 6, .Height = 3, .Bits = 4, .Compression = 2, .ColoursUsed = 2},
                        {twoEntries,
                         {5, 0x12, 0, 0,                       // 1 2 1 2 1: the two indices in turn
                          0, 3, 0xAB, 0xC0,                    // absolute 10 11 12, two bytes
                          0, 5, 0x12, 0x34, 0x50, 0, 0, 0,     // absolute 1 2 3 (4 5 past the edge), padded
                          0, 2, 2, 0, 2, 0xF0, 0, 1}}),        // delta right 2; 15 0; end of picture
       {{0, 0, 15, 0, 0, 0}, {10, 11, 12, 1, 2, 3}, {1, 2, 1, 2, 1, 0}}},
      // The codes end when the top row is passed, without an end code; the
      // bytes after that are not read.
      {"End of line after the top row", BmpFile({.DataOffset = 62, .Width = 1, .Height = 1, .Bits = 8,
                                                 .Compression = 1, .ColoursUsed = 2},
                                                {twoEntries, {1, 5, 0, 0}}),
       {{5}}},
      {"Delta above the top", BmpFile({.DataOffset = 62, .Width = 1, .Height = 2, .Bits = 8, .Compression = 1,
                                       .ColoursUsed = 2},
                                      {twoEntries, {1, 5, 0, 2, 0, 9, 1, 8}}),
       {{0}, {5}}},
  };
  for (const Case& c : cases) {
    ReadBytes(c.File);
    EXPECT_EQ(read_.Layout, kLayoutIndexed) << c.Name;
    for (uint32_t y = 0; y < c.Rows.size(); ++y) EXPECT_EQ(Row(y), c.Rows[y]) << c.Name << ", row " << y;
    FreePicture(buffer_);
  }
}

TEST_F(BmpReaderTest, SizeReaderTakesTheHeaderAndTurnsANegativeHeight) {
  struct Case {
    Bytes File;
    int32_t Width;
    int32_t Height;
  };
  const Case cases[] = {
      {BmpFile({.Width = 300, .Height = -40, .Planes = 3, .Bits = 32}), 300, 40},
      // 16-bit width and height: 0xFFFF is 65535 wide.
      {Os2File(26, 0xFFFF, 40, 24, {}), 65535, 40},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir_ / "S.BMP", std::string(c.File.begin(), c.File.end()));
    ASSERT_TRUE(OpenInputFile((dir_ / "S.BMP").string()));
    const PictureShape size = ReadBmpSize("S.BMP");
    CloseInputFile();
    EXPECT_EQ(size.Width, c.Width);
    EXPECT_EQ(size.Height, c.Height);
  }
}

class BmpRejectionTest : public BmpReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(BmpRejectionTest, EndsTheRunWithTheMessage) {
  ExpectRejected(GetParam());
}

const Bytes kPixel = {1, 2, 3, 0};
const std::string kEndsEarly = "T.BMP ends early: File truncated?";

Bytes Cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRejectionTest,
    testing::Values(
        // Each file breaks one rule; the checks come in this order.
        RejectionCase{"IdentifierBA", BmpFile({.Id = "BA", .Planes = 2}, {kPixel}),
                      "This is not a DIB (id is not \"BM\")."},
        RejectionCase{"HeaderOf20Bytes", BmpFile({.HeaderSize = 20, .Planes = 2}, {kPixel}),
                      "T.BMP: an information header of 20 bytes cannot be read."},
        RejectionCase{"TwoPlanes", BmpFile({.Planes = 2, .Bits = 2}, {kPixel}), "ERROR: More than one plane."},
        RejectionCase{"TwoBits", BmpFile({.Bits = 2, .Compression = 9}, {kPixel}),
                      "T.BMP: 2 bits per pixel cannot be read."},
        RejectionCase{"JpegInside", BmpFile({.Compression = 4}, {kPixel}),
                      "T.BMP: compression 4 (JPEG inside BMP) cannot be read."},
        RejectionCase{"PngInside", BmpFile({.Compression = 5}, {kPixel}),
                      "T.BMP: compression 5 (PNG inside BMP) cannot be read."},
        RejectionCase{"Compression7", BmpFile({.Compression = 7}, {kPixel}), "T.BMP: compression 7 cannot be read."},
        // The OS/2 2.x header numbers other compressions 3 and 4.
        RejectionCase{"Os2Compression3", BmpFile({.HeaderSize = 64, .Compression = 3}, {Bytes(24, 0), kPixel}),
                      "T.BMP: compression 3 cannot be read."},
        RejectionCase{"Os2Compression4", BmpFile({.HeaderSize = 64, .Compression = 4}, {Bytes(24, 0), kPixel}),
                      "T.BMP: compression 4 cannot be read."},
        RejectionCase{"RunLength8Of4Bits", BmpFile({.Bits = 4, .Compression = 1}, {kPixel}),
                      "T.BMP: compression 1 cannot be read with 4 bits per pixel."},
        RejectionCase{"RunLength4Of8Bits", BmpFile({.Bits = 8, .Compression = 2}, {kPixel}),
                      "T.BMP: compression 2 cannot be read with 8 bits per pixel."},
        RejectionCase{"BitFieldsOf8Bits", BmpFile({.Bits = 8, .Compression = 3}, {kPixel}),
                      "T.BMP: compression 3 cannot be read with 8 bits per pixel."},
        RejectionCase{"RunLengthTopDown", BmpFile({.Height = -2, .Bits = 8, .Compression = 1}, {kPixel}),
                      "T.BMP: run-length compressed rows must be stored bottom row first."},
        RejectionCase{"EmptyGreenMask",
                      BmpFile({.DataOffset = 66, .Bits = 16, .Compression = 3}, {Masks({0x7C00, 0, 0x1F}), kPixel}),
                      "T.BMP: the green mask is empty."},
        RejectionCase{"MaskNotOneRun",
                      BmpFile({.DataOffset = 66, .Bits = 16, .Compression = 3},
                              {Masks({0x7C00, 0x03E0, 0x0015}), kPixel}),
                      "T.BMP: the blue mask 00000015 is not one run of bits."},
        RejectionCase{"AlphaMaskNotOneRun",
                      BmpFile({.DataOffset = 70, .Bits = 32, .Compression = 6},
                              {Masks({0xFF0000, 0xFF00, 0xFF, 0x81000000}), kPixel}),
                      "T.BMP: the alpha mask 81000000 is not one run of bits."},
        RejectionCase{"MaskWiderThanThePixel",
                      BmpFile({.DataOffset = 66, .Bits = 16, .Compression = 3},
                              {Masks({0xFF0000, 0xFF00, 0xFF}), kPixel}),
                      "T.BMP: the red mask 00FF0000 does not fit in 16 bits per pixel."},
        RejectionCase{"MasksOverlap",
                      BmpFile({.DataOffset = 66, .Bits = 16, .Compression = 3},
                              {Masks({0xF800, 0x0FE0, 0x001F}), kPixel}),
                      "T.BMP: the colour masks overlap."},
        // The pixel data offset may not point back into what comes before.
        RejectionCase{"OffsetInsideTheHeader", BmpFile({.DataOffset = 53}, {kPixel}),
                      "T.BMP: the pixel data offset 53 is inside the headers (54 bytes)."},
        RejectionCase{"OffsetInsideTheMasks", BmpFile({.Bits = 16, .Compression = 3}, {Masks({0x7C00, 0x3E0, 0x1F})}),
                      "T.BMP: the pixel data offset 54 is inside the headers (66 bytes)."},
        RejectionCase{"OffsetInsideTheTable",
                      BmpFile({.DataOffset = 100, .Bits = 4, .ColoursUsed = 16}, {ColourTable(), kPixel}),
                      "T.BMP: the pixel data offset 100 is inside the headers (118 bytes)."},
        RejectionCase{"OffsetInsideALongHeader", BmpFile({.HeaderSize = 124, .Width = 1}, {Bytes(84, 0), kPixel}),
                      "T.BMP: the pixel data offset 54 is inside the headers (138 bytes)."},
        RejectionCase{"ZeroWidth", BmpFile({.Width = 0}, {kPixel}), "T.BMP has a width or height of 0."},
        RejectionCase{"ZeroHeight", BmpFile({.Height = 0}, {kPixel}), "T.BMP has a width or height of 0."},
        RejectionCase{"NegativeWidth", BmpFile({.Width = -2}, {kPixel}), "T.BMP has a negative width."},
        // Files that end before what their headers say is there.
        RejectionCase{"HeaderCut", Cut(BmpFile({}), 30), kEndsEarly},
        RejectionCase{"MasksCut",
                      Cut(BmpFile({.DataOffset = 66, .Bits = 16, .Compression = 3}, {Masks({0x7C00, 0x3E0, 0x1F})}),
                          60),
                      kEndsEarly},
        RejectionCase{"TableCut", Cut(BmpFile({.DataOffset = 1078, .Bits = 8}, {ColourTable()}), 600), kEndsEarly},
        // The data ends inside the top row; the last row's padding may be missing.
        RejectionCase{"Truncated", BmpFile({.Width = 2, .Height = 2}, {Bytes(8, 0), {1, 2, 3, 4, 5}}), kEndsEarly},
        RejectionCase{"HugeHeight", BmpFile({.Width = 1, .Height = -2147483647 - 1}, {Bytes(100, 0)}), kEndsEarly},
        RejectionCase{"RunLengthWithoutCodes",
                      BmpFile({.DataOffset = 62, .Bits = 8, .Compression = 1, .ColoursUsed = 2}, {Bytes(8, 0)}),
                      kEndsEarly},
        RejectionCase{"RunLengthEndsBeforeTheTop",
                      BmpFile({.DataOffset = 62, .Height = 2, .Bits = 8, .Compression = 1, .ColoursUsed = 2},
                              {Bytes(8, 0), {1, 5, 0, 0}}),
                      kEndsEarly},
        RejectionCase{"AbsoluteRunCut",
                      BmpFile({.DataOffset = 62, .Width = 5, .Bits = 8, .Compression = 1, .ColoursUsed = 2},
                              {Bytes(8, 0), {0, 5, 1, 2}}),
                      kEndsEarly}),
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
  const std::string good = ReadFileBytes(kPictureDir / "bmp24_7x5_std.bmp");
  std::string notBmp = good;
  notBmp[1] = 'A';
  std::string jpeg = good;
  jpeg[30] = 4;  // compression
  const std::pair<std::string, std::string> cases[] = {
      {notBmp, "\nERROR: This is not a DIB (id is not \"BM\").\nAborting.\n"},
      {jpeg, "\nERROR: X.BMP: compression 4 (JPEG inside BMP) cannot be read.\nAborting.\n"},
  };
  for (const auto& [file, err] : cases) {
    TempDir directory;
    WriteFileBytes(directory / "X.BMP", file);
    const ProgramResult run = RunProgram(QOR_BINARY, {"X.BMP", "/FT", "/B24"}, directory.Path());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, err);
    EXPECT_FALSE(fs::exists(directory / "X.TGA"));
  }
}

// Every variant written as a 32-bit Targa, which Pillow reads back equal to
// the reference (alpha included). ImageMagick's 60-byte 1-bit file of the
// 12-byte header is among them.
TEST(BmpProgramTest, EveryWrittenVariantAsTargaMatchesItsReference) {
  for (const BmpKind& kind : BmpKinds()) {
    SCOPED_TRACE(kind.Name);
    TempDir directory;
    fs::copy_file(BmpKindsDirectory() / (kind.Name + ".bmp"), directory / "X.BMP");
    const ProgramResult run = RunProgram(QOR_BINARY, {"X.BMP", "/FT", "/B32"}, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const PillowReading written = ReadRgbaWithPillow(directory / "X.TGA");
    EXPECT_EQ(written.Size, std::to_string(kind.Width) + " " + std::to_string(kind.Height));
    EXPECT_TRUE(written.Rgba == kind.Rgba) << "X.TGA differs from the reference";
  }
}

// Whole pictures fit in a few dozen bytes: ImageMagick's 1 x 1 pictures of
// 58 bytes (40-byte header) and 30 bytes (12-byte header) are read.
TEST(BmpProgramTest, OnePixelFilesAreRead) {
  const std::pair<const char*, uintmax_t> files[] = {{"BMP3:X.BMP", 58}, {"BMP2:X.BMP", 30}};
  for (const auto& [target, bytes] : files) {
    SCOPED_TRACE(target);
    TempDir directory;
    const ProgramResult made = RunProgram("/usr/bin/convert", {"-size", "1x1", "xc:#204080", target}, directory.Path());
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    ASSERT_EQ(fs::file_size(directory / "X.BMP"), bytes);
    const ProgramResult run = RunProgram(QOR_BINARY, {"X.BMP", "/FT", "/B24"}, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadRgbaWithPillow(directory / "X.TGA").Rgba, std::string("\x20\x40\x80\xFF"));
  }
}

}  // namespace
