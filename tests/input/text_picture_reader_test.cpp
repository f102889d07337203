// Text pictures: the first line of a text file in one of the built-in fonts.
#include "input/text_picture_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/builtin_fonts.h"
#include "input/reader_state.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Colour = std::array<uint8_t, 4>;

// Ink bytes stand in the picture's own pixel order, blue, green, red, alpha, so the 200 in third
// place is red. Font 0 goes with SmallFont in these tests and 1 with LargeFont.
constexpr TextStyle kSmallRed{0, {0, 0, 200, 255}};
// Alpha 128 shows that the ink is copied as it stands: a drawn pixel must equal these four bytes,
// not a blend with the background.
constexpr TextStyle kLargeBlue{1, {250, 10, 0, 128}};

class TextPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    JobSettings.Quiet = true;
    StartInputBuffer();
  }
  // This also runs after tests that drew nothing, such as the metrics test, so FreePicture has to
  // accept a PictureBuffer that was never filled.
  void TearDown() override {
    FreePicture(buffer_);
    ReleaseInputBuffer();
  }
  // Draws the text into buffer_ and read_, freeing the last picture first because several tests
  // draw more than once. It returns void because ASSERT_TRUE needs that; Size returns a value and
  // so uses EXPECT_TRUE.
  void Draw(const std::string& text, const TextStyle& style) {
    FreePicture(buffer_);
    WriteFileBytes(dir_ / "T.TXT", text);
    ASSERT_TRUE(OpenInputFile((dir_ / "T.TXT").string()));
    read_ = ReadTextPicture(style, buffer_);
    CloseInputFile();
  }
  // Uses its own file and leaves read_ and buffer_ alone, so its result can be compared with the
  // last Draw.
  PictureShape Size(const std::string& text, const TextStyle& style) {
    WriteFileBytes(dir_ / "S.TXT", text);
    EXPECT_TRUE(OpenInputFile((dir_ / "S.TXT").string()));
    const PictureShape size = ReadTextPictureSize(style);
    CloseInputFile();
    return size;
  }
  // No bounds are checked: x and y must lie inside the picture last drawn.
  Colour Pixel(uint32_t x, uint32_t y) const {
    const uint8_t* p = buffer_.Rows[y] + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }
  // Returns a copy, which stays valid when the next Draw frees the buffer.
  Bytes Pixels() const { return Bytes(buffer_.Block, buffer_.Block + buffer_.BytesPerRow * buffer_.RowCount); }

  TempDir dir_;
  PictureBuffer buffer_;
  PictureRead read_;
};

TEST_F(TextPictureTest, SmallHiIsTwoPlusEachGlyphAndAGapWideOnATransparentGround) {
  const uint8_t h = GlyphOf(SmallFont, 'H').Width;
  const uint8_t i = GlyphOf(SmallFont, 'i').Width;
  Draw("Hi", kSmallRed);
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  // Two margin columns, then each glyph with one blank column after it. A lone A, 5 wide in the
  // small font, would give 2 + (5 + 1) = 8.
  EXPECT_EQ(read_.Width, 2 + (h + 1) + (i + 1));
  // The small font's ten rows plus one blank row above and one below.
  EXPECT_EQ(read_.Height, 12);
  // Rows follow each other without padding.
  EXPECT_EQ(buffer_.BytesPerRow, 4u * read_.Width);
  const Colour ink = kSmallRed.Ink;
  const Colour clear = {0, 0, 0, 0};
  // The margins, the gaps after each glyph, and the rows above and below the
  // font's are background.
  for (uint32_t y = 0; y < 12; ++y) {
    EXPECT_EQ(Pixel(0, y), clear);
    EXPECT_EQ(Pixel(1 + h, y), clear);
    // The last column is the right margin; the gap after the i lies just before it, at column 2 +
    // h + 1 + i - 1.
    EXPECT_EQ(Pixel(read_.Width - 1, y), clear);
  }
  for (int32_t x = 0; x < read_.Width; ++x) {
    EXPECT_EQ(Pixel(x, 0), clear);
    EXPECT_EQ(Pixel(x, 11), clear);
  }
  // Font row r is picture row r + 1: the H's stems span rows 0 to 8, and
  // every pixel is ink or background.
  EXPECT_EQ(Pixel(1, 1), ink);
  EXPECT_EQ(Pixel(1, 9), ink);
  // Picture row 10 is font row 9, which belongs to the font but lies below the H.
  EXPECT_EQ(Pixel(1, 10), clear);
  // These are the only byte values of the ink and the background, so a smoothed edge would fail
  // here.
  for (uint8_t byte : Pixels()) EXPECT_TRUE(byte == 0 || byte == 200 || byte == 255);
}

TEST_F(TextPictureTest, GlyphsAreDrawnFromTheirMasks) {
  // Every pixel of a glyph is ink exactly where its mask bit is clear.
  for (const TextStyle& style : {kSmallRed, kLargeBlue}) {
    const BuiltinFont& font = style.Font == 0 ? SmallFont : LargeFont;
    for (const char c : std::string("A@g%")) {
      Draw(std::string(1, c), style);
      const Glyph& glyph = GlyphOf(font, static_cast<uint8_t>(c));
      for (uint32_t y = 1; y + 1 < font.PictureHeight; ++y) {
        for (uint32_t k = 0; k < glyph.Width; ++k) {
          const uint32_t r = y - 1;
          // Masks holds only the glyph's own rows, so this test must come before the lookup. The
          // small a has FirstRow 3 and RowCount 6: Masks[0] is font row 3, and font rows 0 to 2
          // have no mask.
          const bool inRows = r >= glyph.FirstRow && r < glyph.FirstRow + glyph.RowCount;
          // The highest bit is the leftmost column: column 2 is tested with 0x8000 >> 2 = 0x2000.
          const bool ink = inRows && (glyph.Masks[r - glyph.FirstRow] & (0x8000 >> k)) == 0;
          EXPECT_EQ(Pixel(1 + k, y), ink ? style.Ink : Colour{}) << c << " at " << k << "," << r;
        }
      }
    }
  }
}

TEST_F(TextPictureTest, FontsKeepTheirExampleMetrics) {
  struct Case {
    const BuiltinFont* Font;
    char Code;
    uint8_t Width, FirstRow, RowCount;
  };
  // A space has a width but no rows, so it moves the text on without drawing.
  const Case cases[] = {{&SmallFont, ' ', 6, 0, 0}, {&SmallFont, 'A', 5, 0, 9}, {&SmallFont, 'a', 4, 3, 6},
                        {&LargeFont, ' ', 6, 0, 0}, {&LargeFont, 'A', 6, 0, 12}, {&LargeFont, 'i', 1, 1, 11}};
  for (const Case& c : cases) {
    const Glyph& glyph = GlyphOf(*c.Font, static_cast<uint8_t>(c.Code));
    EXPECT_EQ(glyph.Width, c.Width) << c.Code;
    EXPECT_EQ(glyph.FirstRow, c.FirstRow) << c.Code;
    EXPECT_EQ(glyph.RowCount, c.RowCount) << c.Code;
  }
  EXPECT_EQ(SmallFont.PictureHeight, 12u);
  EXPECT_EQ(LargeFont.PictureHeight, 16u);
  // Every glyph but the space has ink, and stays inside its font's rows.
  for (const auto& [font, rows] : {std::pair{&SmallFont, 10}, std::pair{&LargeFont, 14}}) {
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
      const Glyph& glyph = GlyphOf(*font, static_cast<uint8_t>(code));
      // With at most 15 columns the last mask bit tested is 0x8000 >> 14 = 2, well inside 16 bits.
      EXPECT_TRUE(glyph.Width >= 1 && glyph.Width <= 15) << code;
      EXPECT_LE(glyph.FirstRow + glyph.RowCount, rows) << code;
      if (code != ' ') {
        EXPECT_GT(glyph.RowCount, 0) << code;
      }
    }
  }
}

TEST_F(TextPictureTest, CharactersWithoutAGlyphAddNothing) {
  Draw("AB", kLargeBlue);
  // Kept as a copy because the next Draw replaces the picture.
  const Bytes plain = Pixels();
  const int32_t width = read_.Width;
  // Codes 123 and up, and below 19, are left out; the line ends at CR or LF.
  Draw("A{|}~\x01\x12\xC4" "B\r\nsecond line", kLargeBlue);
  // An equal width shows that a skipped character does not leave its gap column behind either.
  EXPECT_EQ(read_.Width, width);
  EXPECT_EQ(read_.Height, 16);
  EXPECT_TRUE(Pixels() == plain);
  // The literal is split because \x7FB would be read as one escape. Here a bare LF ends the line,
  // and the size reader must skip code 127 just as drawing does.
  EXPECT_EQ(Size("A\x7F" "B\nx", kLargeBlue).Width, width);
}

TEST_F(TextPictureTest, SizeReaderAgreesWithTheDrawing) {
  for (const TextStyle& style : {kSmallRed, kLargeBlue}) {
    // The braces have no glyph, so both readers must leave out the same characters to agree.
    Draw("Size 12, of {text}!", style);
    const PictureShape size = Size("Size 12, of {text}!", style);
    EXPECT_EQ(size.Width, read_.Width);
    EXPECT_EQ(size.Height, read_.Height);
  }
  // An empty first line: the two margin columns.
  Draw("\nnext", kSmallRed);
  EXPECT_EQ(read_.Width, 2);
  // The height comes from the font, not from the text.
  EXPECT_EQ(read_.Height, 12);
}

// A whole run: "Hi" in each font and ink, written as a 32-bit Targa file and
// read back by Pillow, is ink where the glyph masks say and transparent
// elsewhere.
TEST(TextPictureProgramTest, TargaOutputHoldsTheGlyphs) {
  struct Case {
    std::vector<std::string> Options;
    const BuiltinFont* Font;
    Colour Rgba;
  };
  // Without options the font is the small one and the ink opaque black. /TF counts fonts from 1,
  // and /TC takes red, green, blue and, if given, alpha.
  const Case cases[] = {{{}, &SmallFont, {0, 0, 0, 255}},
                        {{"/TF2", "/TC255,128,0"}, &LargeFont, {255, 128, 0, 255}},
                        {{"/TF1", "/TC1,2,3,99"}, &SmallFont, {1, 2, 3, 99}}};
  for (const Case& c : cases) {
    TempDir directory;
    WriteFileBytes(directory / "HI.TXT", "Hi\r\n");
    std::vector<std::string> arguments = {"HI.TXT", "/FT", "/B32"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const PillowReading written = ReadRgbaWithPillow(directory / "HI.TGA");
    const Glyph& h = GlyphOf(*c.Font, 'H');
    const Glyph& i = GlyphOf(*c.Font, 'i');
    const uint32_t width = 2 + (h.Width + 1) + (i.Width + 1);
    EXPECT_EQ(written.Size, std::to_string(width) + " " + std::to_string(c.Font->PictureHeight));
    // Starts as all transparent, so the loops below need to write ink pixels only.
    std::string expected(4 * width * c.Font->PictureHeight, '\0');
    // The i starts after the margin, the H and its gap: after an H 6 wide that would be column 8.
    for (const auto& [glyph, left] : {std::pair{&h, 1u}, std::pair{&i, 2u + h.Width}}) {
      for (uint32_t r = 0; r < glyph->RowCount; ++r) {
        for (uint32_t k = 0; k < glyph->Width; ++k) {
          if (glyph->Masks[r] & (0x8000 >> k)) continue;
          // The 1 added to the row skips the blank top row, and the 4 turns a pixel position into
          // a byte position.
          const size_t at = 4 * ((glyph->FirstRow + r + 1) * width + left + k);
          for (int b = 0; b < 4; ++b) expected[at + b] = static_cast<char>(c.Rgba[b]);
        }
      }
    }
    EXPECT_TRUE(written.Rgba == expected) << c.Options.size();
  }
}

}  // namespace
