// IMG pictures, built in the tests from the layout of the format.
#include "input/img_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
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

// The name T.IMG given to the base is the one the expected rejection messages begin with.
class ImgReaderTest : public ReaderTest {
 protected:
  // The reader has no palette to fill.
  ImgReaderTest()
      : ReaderTest([](const std::string& name, PictureBuffer& buffer, InputColours&) { return ReadImg(name, buffer); },
                   "T.IMG") {}
};

// The 10-byte header (big-endian words), then the runs.
Bytes ImgFile(uint16_t width, uint16_t height, std::initializer_list<Bytes> runs, uint16_t firstLine = 0,
              uint16_t bits = 24) {
  Bytes file;
  // The cast on 0x1234 keeps all five elements uint16_t, which the braced list needs to have one
  // deduced type.
  for (const uint16_t word : {width, height, firstLine, uint16_t(0x1234), bits}) {
    // High byte first: 300 becomes 0x01, 0x2C.
    file.insert(file.end(), {uint8_t(word >> 8), uint8_t(word)});
  }
  for (const Bytes& run : runs) file.insert(file.end(), run.begin(), run.end());
  return file;
}

// A run of `count` pixels of blue, green, red.
Bytes PixelRun(uint8_t count, uint8_t blue, uint8_t green, uint8_t red) { return {count, blue, green, red}; }

// `count` 4-byte pixels.
Bytes Pixels(size_t count, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha = 255) {
  Bytes pixels;
  for (size_t i = 0; i < count; ++i) pixels.insert(pixels.end(), {blue, green, red, alpha});
  return pixels;
}

// Joins the pieces of an expected row, for rows that hold more than one colour.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(ImgReaderTest, RunPastTheRowEndIsCutAndTheNextRunStartsTheNextRow) {
  // 6 wide: 2 pixels, then a run of 10 of which 4 fit; a count of 0 is
  // passed over.
  ReadBytes(ImgFile(6, 2, {PixelRun(2, 1, 2, 3), PixelRun(10, 4, 5, 6), PixelRun(0, 9, 9, 9), PixelRun(6, 7, 8, 9)}));
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  EXPECT_EQ(read_.Width, 6);
  EXPECT_EQ(read_.Height, 2);
  // The run of 10 fills columns 2 to 5, and its other 6 pixels are dropped. Were they carried
  // over, row 1 would begin with 4, 5, 6.
  EXPECT_EQ(Row(0), Concat({Pixels(2, 1, 2, 3), Pixels(4, 4, 5, 6)}));
  EXPECT_EQ(Row(1), Pixels(6, 7, 8, 9));
}

TEST_F(ImgReaderTest, FileThatEndsEarlyLeavesTheRestZero) {
  // The file ends inside a run of the second row.
  ReadBytes(ImgFile(3, 3, {PixelRun(3, 1, 1, 1), PixelRun(1, 2, 2, 2), {5, 3}}));
  EXPECT_EQ(Row(0), Pixels(3, 1, 1, 1));
  // The last run claims 5 pixels but has only one of its three colour bytes, so not even its first
  // pixel is written. The expected alpha is 0 as well, which tells untouched pixels from black
  // ones.
  EXPECT_EQ(Row(1), Concat({Pixels(1, 2, 2, 2), Pixels(2, 0, 0, 0, 0)}));
  EXPECT_EQ(Row(2), Pixels(3, 0, 0, 0, 0));
}

TEST_F(ImgReaderTest, SizeReaderTakesTheHeader) {
  // A width of 300 needs both bytes of its word, so a reader that swapped them would give 11265.
  const Bytes file = ImgFile(300, 40, {PixelRun(1, 0, 0, 0)});
  WriteFileBytes(dir_ / "S.IMG", std::string(file.begin(), file.end()));
  // ReadImgSize reads from the input file that is already open, so the test opens it first and
  // closes it afterwards. The assertion ends the test if there is nothing to read.
  ASSERT_TRUE(OpenInputFile((dir_ / "S.IMG").string()));
  const PictureShape size = ReadImgSize("S.IMG");
  CloseInputFile();
  EXPECT_EQ(size.Width, 300);
  EXPECT_EQ(size.Height, 40);
}

class ImgRejectionTest : public ImgReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(ImgRejectionTest, EndsTheRunWithTheMessage) {
  ExpectRejected(GetParam());
}

// Each case spoils one header field and keeps the others valid, so the message can only come from
// that field's check.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImgRejectionTest,
    testing::Values(RejectionCase{"FirstLineNotZero", ImgFile(2, 2, {PixelRun(4, 1, 1, 1)}, 1),
                                  "T.IMG does not start at scanline 0."},
                    RejectionCase{"EightBits", ImgFile(2, 2, {PixelRun(4, 1, 1, 1)}, 0, 8),
                                  "T.IMG is not a 24-bit IMG file."},
                    RejectionCase{"ZeroWidth", ImgFile(0, 2, {PixelRun(4, 1, 1, 1)}), "T.IMG has a width or height of 0."}),
    RejectionCaseName);

// A whole run: the picture written as a Targa file, read back by Pillow.
TEST(ImgProgramTest, TargaOutputHoldsThePixels) {
  TempDir directory;
  // Row 0 takes 3 pixels and then 2 of the run of 9; row 1 takes the run of 5. The picture is full
  // by then, so the 120 zero bytes after it must change nothing.
  const Bytes file = ImgFile(5, 2, {PixelRun(3, 10, 20, 30), PixelRun(9, 40, 50, 60), PixelRun(5, 70, 80, 90), Bytes(120, 0)});
  WriteFileBytes(directory / "X.IMG", std::string(file.begin(), file.end()));
  const ProgramResult run = RunProgram(QOR_BINARY, {"X.IMG", "/FT", "/B24"}, directory.Path());
  // Stops here on failure, printing the program's error text, since the Targa file read next may
  // not exist.
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const PillowReading written = ReadRgbaWithPillow(directory / "X.TGA");
  EXPECT_EQ(written.Size, "5 2");
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    // Pixels 0 to 2 come from the first run, 3 and 4 from the cut one, and 5 to 9 are row 1.
    const int base = i < 3 ? 10 : i < 5 ? 40 : 70;
    // `base` is the blue value, which the IMG run stores first. Pillow's pixels start with red, so
    // the order is turned round: the first run, 10, 20, 30, is expected as 30, 20, 10, 255.
    expected.append({char(base + 20), char(base + 10), char(base), char(255)});
  }
  EXPECT_TRUE(written.Rgba == expected);
}

}  // namespace
