// MindImage RLE pictures, built in the tests from the layout of the format.
#include "input/mind_image_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/input_buffer.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

class MindImageReaderTest : public ReaderTest {
 protected:
  MindImageReaderTest() : ReaderTest(ReadMindImage, "T.RLE") {}

  // A comment line, then the data characters in lines of 75.
  void ReadData(const std::string& data, const std::string& lineEnd = "\n") {
    std::string text = "Created with QOR" + lineEnd;
    for (size_t i = 0; i < data.size(); i += 75) text += data.substr(i, 75) + lineEnd;
    ReadBytes(Bytes(text.begin(), text.end()));
  }
  // The picture's pixels, row after row.
  Bytes Pixels() const {
    Bytes pixels;
    for (uint32_t y = 0; y < buffer_.RowCount; ++y) {
      const Bytes row = Row(y);
      pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return pixels;
  }
};

// A literal pair: grey level + 33, count + 32.
std::string Pair(int value, int count) { return {char(value + 33), char(count + 32)}; }

// '$' and ')': 512 / 3 = 170 wide, 64 high.
const std::string k170x64 = "$)";

TEST_F(MindImageReaderTest, SizeCodesGiveFiveHundredTwelveDividedByCodeLessThirtyThree) {
  struct Case {
    std::string Codes;
    int32_t Width, Height;
  };
  const Case cases[] = {{"#%", 256, 128}, {"\"\"", 512, 512}, {"))", 64, 64}, {k170x64, 170, 64}, {"&'", 102, 85}};
  for (const Case& c : cases) {
    ReadData(c.Codes + Pair(0, 1));
    EXPECT_EQ(read_.Width, c.Width) << c.Codes;
    EXPECT_EQ(read_.Height, c.Height) << c.Codes;
    EXPECT_EQ(buffer_.BytesPerRow, uint32_t(c.Width));
    EXPECT_EQ(read_.Layout, kLayoutIndexed);
    FreePicture(buffer_);

    const std::string text = "comment\n" + c.Codes + "\n";
    WriteFileBytes(dir_ / "S.RLE", text);
    ASSERT_TRUE(OpenInputFile((dir_ / "S.RLE").string()));
    const PictureShape size = ReadMindImageSize("S.RLE");
    CloseInputFile();
    EXPECT_EQ(size.Width, c.Width) << c.Codes;
    EXPECT_EQ(size.Height, c.Height) << c.Codes;
  }
}

TEST_F(MindImageReaderTest, RepeatTokenJoinsTheHistoryItself) {
  // (10, 5), then 'a' repeats it, so the history holds it twice; after
  // (3, 1), 'c' reaches back to the first (10, 5), and the next 'c' to the
  // repeat.
  ReadData(k170x64 + Pair(10, 5) + "a" + Pair(3, 1) + "c" + "c");
  Bytes expected(10, 10);
  expected.push_back(3);
  expected.insert(expected.end(), 10, 10);
  const Bytes pixels = Pixels();
  EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 21), expected);
  EXPECT_EQ(pixels[21], 0);
}

TEST_F(MindImageReaderTest, HistoryHoldsThirtyPairs) {
  // 31 different pairs: the first has dropped out, '~' (30 back) is the second.
  std::string data = k170x64;
  for (int i = 0; i < 31; ++i) data += Pair(i, 1);
  ReadData(data + "~");
  EXPECT_EQ(Pixels()[31], 1);
  FreePicture(buffer_);

  // Reaching further back than the pairs read so far.
  EXPECT_EXIT(ReadData(k170x64 + Pair(1, 1) + Pair(2, 1) + "c"), testing::ExitedWithCode(1),
              EscapeRegex("ERROR: Invalid MindImage .RLE file.\nAborting.\n"));
}

TEST_F(MindImageReaderTest, RunsGoOnAcrossRowsAndLineBreaksDoNotCount) {
  // 64 x 64: a run of 94 fills row 0 and 30 pixels of row 1; the line of
  // 75 characters ends inside a pair, and every line ends with CR LF.
  std::string data = "))" + Pair(7, 94);
  for (int i = 0; i < 40; ++i) data += Pair(i % 64, 1);
  ReadData(data, "\r\n");
  EXPECT_EQ(Row(0), Bytes(64, 7));
  const Bytes row1 = Row(1);
  EXPECT_EQ(Bytes(row1.begin(), row1.begin() + 30), Bytes(30, 7));
  for (int i = 0; i < 34; ++i) EXPECT_EQ(row1[30 + i], i) << i;
  EXPECT_EQ(Row(2)[0], 34);
}

TEST_F(MindImageReaderTest, PictureEndsWhenFullOrWhenTheFileDoes) {
  // 64 x 64 = 4096 pixels: 43 runs of 94 and one of 54, then runs past the
  // end (dropped) and the checksum character.
  std::string full = "))" + Pair(5, 94);
  for (int i = 0; i < 42; ++i) full += "a";
  full += Pair(5, 54) + Pair(60, 90) + "b" + "Z";
  ReadData(full);
  EXPECT_EQ(Pixels(), Bytes(4096, 5));
  FreePicture(buffer_);

  // Ends after two rows, and once inside a pair: the rest stays 0.
  ReadData("))" + Pair(9, 94) + Pair(9, 34) + "4");
  EXPECT_EQ(Row(1), Bytes(64, 9));
  EXPECT_EQ(Row(2), Bytes(64, 0));
  EXPECT_EQ(Row(63), Bytes(64, 0));
}

TEST_F(MindImageReaderTest, PaletteIsSixtyFourGreys) {
  palette_.fill({1, 2, 3, 4});
  ReadData(k170x64 + Pair(63, 1));
  EXPECT_EQ(palette_[0], (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(palette_[10], (std::array<uint8_t, 4>{40, 40, 40, 255}));
  EXPECT_EQ(palette_[63], (std::array<uint8_t, 4>{252, 252, 252, 255}));
  EXPECT_EQ(palette_[64], (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

struct RejectionCase {
  const char* Name;
  std::string Text;
};

class MindImageRejectionTest : public MindImageReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(MindImageRejectionTest, EndsWithInvalidFile) {
  const std::string& text = GetParam().Text;
  EXPECT_EXIT(ReadBytes(Bytes(text.begin(), text.end())), testing::ExitedWithCode(1),
              EscapeRegex("ERROR: Invalid MindImage .RLE file.\nAborting.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MindImageRejectionTest,
    testing::Values(RejectionCase{"WidthCodeBelow", "c\n!)" + Pair(1, 1)},
                    RejectionCase{"HeightCodeAbove", "c\n)*" + Pair(1, 1)},
                    RejectionCase{"NoSecondLine", "Created with QOR"},
                    RejectionCase{"RepeatBeforeAnyPair", "c\n))a"},
                    // Below '!' a character is no grey level.
                    RejectionCase{"LiteralBelowGreyZero", "c\n)) 5"}),
    [](const testing::TestParamInfo<RejectionCase>& info) { return std::string(info.param.Name); });

// A whole run: the grey levels written as a Targa file, read back by Pillow.
TEST(MindImageProgramTest, TargaOutputHoldsTheGreys) {
  TempDir directory;
  // 64 x 64: each row one level, 0 to 63.
  std::string text = "Created with QOR\n))";
  for (int level = 0; level < 64; ++level) text += Pair(level, 64);
  WriteFileBytes(directory / "G.RLE", text + "\n");
  const ProgramResult run = RunProgram(QOR_BINARY, {"G.RLE", "/FT", "/B24"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const PillowReading written = ReadRgbaWithPillow(directory / "G.TGA");
  EXPECT_EQ(written.Size, "64 64");
  std::string expected;
  for (int level = 0; level < 64; ++level) {
    for (int x = 0; x < 64; ++x) expected.append({char(4 * level), char(4 * level), char(4 * level), char(255)});
  }
  EXPECT_TRUE(written.Rgba == expected);
}

}  // namespace
