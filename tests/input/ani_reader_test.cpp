/*
 * Builds small ANI files byte by byte and checks what ReadAniFrame makes of them: pixels, layout,
 * cropping and the messages that end the run. The byte helpers join chunks, AniFile puts a header
 * before them, and the fixture writes the result to a temporary file, opens it, reads one frame
 * and keeps the buffer for the checks. Frames build on those before them, so asking for frame 2
 * takes the reader through frames 0 and 1. The message tests use the same path in a child process,
 * because the read exits.
 */
#include "input/ani_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "support/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// The low byte goes first and negative values come out in two's complement, so Word(-2) gives FE
// FF.
Bytes Word(int32_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) Append(all, part);
  return all;
}

// The 26-byte header (frames at 8, width at 12, height at 14, colours at 16),
// then the chunks.
Bytes AniFile(uint16_t width, uint16_t height, uint16_t colours, const Bytes& chunks) {
  Bytes file(26, 0);
  // The frame count is 3 whatever the chunks hold, so a test that supplies a single chunk asks for
  // frame 0.
  file[8] = 3;
  file[12] = static_cast<uint8_t>(width);
  file[13] = static_cast<uint8_t>(width >> 8);
  file[14] = static_cast<uint8_t>(height);
  file[15] = static_cast<uint8_t>(height >> 8);
  file[16] = static_cast<uint8_t>(colours);
  file[17] = static_cast<uint8_t>(colours >> 8);
  Append(file, chunks);
  return file;
}

// A 3 x 3 picture of 256 colours in three frames.
const Bytes kThreeFrames = Concat({
    // frame 0: rows 1 2 3 (3 literals), 9 9 9 (one pixel used 3 times), 4 5 5
    {3}, Word(3), Word(3),
    Word(2), {1, 2, 3},
    Word(-2), {9},
    Word(0), {4}, Word(-1), {5},
    // frame 1: row 0 gets 0x0F at pixel 1; one row skipped; row 2 gets 1 three times
    {9}, Word(1), {1, 1, 0x0F}, Word(-1), Word(1), {0, 0xFD, 1}, Word(0),
    // frame 2: no change
    {1},
});

class AniReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    JobSettings.Quiet = true;
    StartInputBuffer();
  }
  void TearDown() override {
    if (buffer_.Rows != nullptr) FreePicture(buffer_);
    ReleaseInputBuffer();
  }
  // A picture left by an earlier call is freed first, so a test can read several frames in turn;
  // TearDown frees the last one.
  void ReadBytes(const Bytes& file, uint32_t frame) {
    if (buffer_.Rows != nullptr) FreePicture(buffer_);
    WriteFileBytes(dir_ / "T.ANI", std::string(file.begin(), file.end()));
    ASSERT_TRUE(OpenInputFile((dir_ / "T.ANI").string()));
    read_ = ReadAniFrame("T.ANI", frame, buffer_);
    CloseInputFile();
  }
  // Copies whole rows in bytes, not pixels: two pixels of 32768 colours give four bytes.
  Bytes Row(uint32_t y) const { return Bytes(buffer_.Rows[y], buffer_.Rows[y] + buffer_.BytesPerRow); }

  TempDir dir_;
  PictureBuffer buffer_;
  PictureRead read_;
};

// In a full picture a count n of 0 or more is followed by n + 1 literals, and a negative one
// repeats the next pixel 1 - n times: Word(2) brings 1 2 3 and Word(-2) makes 9 9 9. In frame 1,
// pixel 1 of row 0 becomes 2 ^ 0x0F = 13. In row 2 the byte 0xFD, read as -3, applies 1 three
// times and turns 4 5 5 into 5 4 4.
TEST_F(AniReaderTest, FramesBuildOnTheFullPictureByExclusiveOr) {
  struct Case {
    uint32_t Frame;
    Bytes Rows[3];
  };
  const Case cases[] = {
      {0, {{1, 2, 3}, {9, 9, 9}, {4, 5, 5}}},
      {1, {{1, 13, 3}, {9, 9, 9}, {5, 4, 4}}},
      {2, {{1, 13, 3}, {9, 9, 9}, {5, 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Frame);
    ReadBytes(AniFile(3, 3, 256, kThreeFrames), c.Frame);
    EXPECT_EQ(read_.Layout, kLayoutIndexed);
    EXPECT_EQ(read_.Width, 3);
    EXPECT_EQ(read_.Height, 3);
    for (uint32_t y = 0; y < 3; ++y) EXPECT_EQ(Row(y), c.Rows[y]) << "row " << y;
  }
}

// Counts are in pixels, not bytes: the second Word(1) after the width announces two literals,
// which take four bytes. They keep the file's order, low byte first, so 0x7C00 is stored as 00 7C.
TEST_F(AniReaderTest, PixelsOf32768ColoursAreWords) {
  ReadBytes(AniFile(2, 1, 32768, Concat({{3}, Word(2), Word(1), Word(1), Word(0x7C00), Word(0x001F)})), 0);
  EXPECT_EQ(read_.Layout, kLayoutPacked15);
  EXPECT_EQ(Row(0), (Bytes{0x00, 0x7C, 0x1F, 0x00}));
}

TEST_F(AniReaderTest, RowsAndColumnsPastTheHeaderSizeAreDropped) {
  // A 4 x 3 full picture in a 2 x 2 file; an unknown chunk type ends frame 1
  // and a difference far below the picture changes nothing in frame 2.
  const Bytes chunks = Concat({{3}, Word(4), Word(3), Word(3), {1, 2, 3, 4}, Word(3), {5, 6, 7, 8}, Word(-3), {9},
                               {20}, {9}, Word(-30000), Word(1), {0, 1, 7}, Word(0)});
  // The chunk's own size of 4 x 3 decides how much data is consumed, the header's 2 x 2 how much
  // is kept. Row 0 reads 1 2 3 4 and keeps 1 2; the third row, four times 9, is read and dropped.
  ReadBytes(AniFile(2, 2, 256, chunks), 2);
  EXPECT_EQ(Row(0), (Bytes{1, 2}));
  EXPECT_EQ(Row(1), (Bytes{5, 6}));
}

// Message is a regular expression, so a literal full stop in it has to be escaped.
struct MessageCase {
  const char* Name;
  Bytes File;
  uint32_t Frame;
  const char* Message;
};

class AniMessageTest : public AniReaderTest, public testing::WithParamInterface<MessageCase> {};

// EXPECT_EXIT runs the read in a child process, so the exit does not end the test program. The
// added newline makes the message end its line.
TEST_P(AniMessageTest, EndsTheRun) {
  EXPECT_EXIT(ReadBytes(GetParam().File, GetParam().Frame), testing::ExitedWithCode(1),
              std::string(GetParam().Message) + "\n");
}

// Puts the given type in place of the last byte of kThreeFrames, the no-change chunk of frame 2.
// Frames 0 and 1 stay readable, so the type is met only on the way to frame 2.
Bytes WithChunk(uint8_t type) { return AniFile(3, 3, 256, Concat({Bytes(kThreeFrames.begin(), kThreeFrames.end() - 1), {type}})); }

// RowTooLong exceeds the chunk's own width, with 3 literals announced for 2 pixels, and that ends
// the run, whereas pixels past the header's width alone are dropped. Truncated announces 3
// literals and supplies 1. Name becomes part of the test name, so it must be unique and keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AniMessageTest,
    testing::Values(
        MessageCase{"Colours16", AniFile(3, 3, 16, kThreeFrames), 0, "Error: Can't read 16-color ANIs\\."},
        MessageCase{"DifferenceFirst", AniFile(3, 3, 256, Concat({{9}, Word(0)})), 0,
                    "Error! This shouldn't be in frame 0"},
        MessageCase{"RowTooLong", AniFile(2, 1, 256, Concat({{3}, Word(2), Word(1), Word(2), {1, 2, 3}})), 0,
                    "Error! Too many bytes read in\\."},
        MessageCase{"Truncated", AniFile(3, 3, 256, Concat({{3}, Word(3), Word(3), Word(2), {1}})), 0,
                    "ERROR: File truncated\\?"},
        MessageCase{"Type0", WithChunk(0), 2, "chunk=difference"},
        MessageCase{"Type2", WithChunk(2), 2, "chunk=palette"},
        MessageCase{"Type4", WithChunk(4), 2, "frame time"},
        MessageCase{"Type5", WithChunk(5), 2, "sound file"},
        MessageCase{"Type6", WithChunk(6), 2, "sound play"},
        MessageCase{"Type7", WithChunk(7), 2, "volume set"},
        MessageCase{"Type10", WithChunk(10), 2, "loop def"},
        MessageCase{"Type11", WithChunk(11), 2, "event trigger"},
        MessageCase{"Type12", WithChunk(12), 2, "frame info"},
        MessageCase{"Type13", WithChunk(13), 2, "repeated sound play"},
        MessageCase{"Type14", WithChunk(14), 2, "animation memo"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.Name); });

}  // namespace
