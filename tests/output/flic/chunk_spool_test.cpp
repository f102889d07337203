/*
 * Checks that a chunk keeps its bytes and their order whether it stays in memory or moves to a
 * spill file on the way. The tests append pieces, watch for the spill file in the scratch
 * directory, and then drain, discard, reset or copy out the spool. The fixture creates that
 * directory before it starts the spool, and releases the spool before it removes the directory.
 */
#include "output/flic/chunk_spool.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/output_buffer.h"
#include "output/flic/chunk_encoders.h"
#include "output/flic/chunk_test_support.h"
#include "platform/files.h"
#include "platform/scratch.h"
#include "support/run_program.h"

namespace {

bool SpillFileExists() { return FileExists(ScratchPath(kChunkSpillName)); }

std::vector<uint8_t> Counting(size_t count, uint32_t offset = 0) {
  std::vector<uint8_t> bytes(count);
  // Steps by 7, which is odd, so the values repeat only after 256 bytes and a small shift in the
  // output shows. The offset makes successive pieces start at different values.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i + offset) * 7);
  return bytes;
}

class ChunkSpoolTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateScratchDirectory());
    StartChunkSpool(spool_);
  }
  void TearDown() override {
    ReleaseChunkSpool(spool_);
    RemoveScratchDirectory();
  }
  ChunkSpool spool_;
};

TEST_F(ChunkSpoolTest, ChunkOf65533BytesStaysInMemoryAndOneMoreSpills) {
  const std::vector<uint8_t> bytes = Counting(65534);
  AppendChunkSpool(spool_, std::span(bytes).first(65533));
  EXPECT_FALSE(SpillFileExists());
  // This single byte takes the chunk from 65533 to 65534 and causes the spill; the bytes already
  // held must still come out first.
  AppendChunkSpoolByte(spool_, bytes.back());
  EXPECT_TRUE(SpillFileExists());
  EXPECT_EQ(spool_.Total, 65534u);
  EXPECT_EQ(DrainToBytes(spool_), bytes);
  EXPECT_FALSE(SpillFileExists());
  EXPECT_EQ(spool_.Total, 0u);
}

TEST_F(ChunkSpoolTest, PiecesOfEverySizeComeOutInOrder) {
  std::vector<uint8_t> all;
  std::mt19937 random(5);
  for (int i = 0; i < 40; ++i) {
    // Pieces have 0 to 8999 bytes, except that piece 20 has 140000 more, over twice the 65533 that
    // stay in memory, in a single call.
    const std::vector<uint8_t> piece = Counting(random() % 9000 + (i == 20 ? 140000 : 0), i);
    AppendChunkSpool(spool_, piece);
    all.insert(all.end(), piece.begin(), piece.end());
    AppendChunkSpoolWord(spool_, static_cast<uint16_t>(0xA000 + i));
    // The word is expected low byte first: 0xA000 + i gives i, then 0xA0.
    all.insert(all.end(), {static_cast<uint8_t>(i), 0xA0});
  }
  EXPECT_EQ(spool_.Total, all.size());
  EXPECT_EQ(DrainToBytes(spool_), all);
}

TEST_F(ChunkSpoolTest, DiscardAndResetDeleteTheSpillFile) {
  AppendChunkSpool(spool_, Counting(70000));
  ASSERT_TRUE(SpillFileExists());
  DiscardChunkSpool(spool_);
  EXPECT_FALSE(SpillFileExists());
  EXPECT_EQ(spool_.Total, 0u);

  // Spills again without another start, so a discarded spool must be ready for use.
  AppendChunkSpool(spool_, Counting(70000));
  ASSERT_TRUE(SpillFileExists());
  ResetChunkSpool(spool_);
  EXPECT_FALSE(SpillFileExists());
  AppendChunkSpool(spool_, Counting(10));
  EXPECT_EQ(DrainToBytes(spool_), Counting(10));
}

// A BYTE_RUN chunk of a noisy 320 x 240 frame is larger than the block: it
// goes through the spill file and out through the OutputBuffer intact.
TEST_F(ChunkSpoolTest, LargeChunkPassesThroughTheSpillFileIntoTheOutput) {
  TestFrame frame(320, 240);
  std::mt19937 random(11);
  for (uint8_t& byte : frame.Bytes) byte = static_cast<uint8_t>(random());
  LineBuffer line;
  StartLineBuffer(line, frame.Picture.BytesPerRow);
  EncodeByteRun(frame.Picture, line, spool_);
  EXPECT_GT(spool_.Total, 65533u);
  EXPECT_TRUE(SpillFileExists());

  TempDir directory;
  const std::string path = (directory / "OUT.FLC").string();
  // The short blocks before and after the chunk show that the copied bytes land at the right place
  // in the output, and that writing goes on correctly behind them.
  StartOutputBuffer();
  OpenOutputFile(path);
  OutputBlock("head", 4);
  CopyOutChunkSpool(spool_);
  OutputBlock("tail", 4);
  CloseOutputFile();
  EXPECT_FALSE(SpillFileExists());

  const std::string written = ReadFileBytes(path);
  // The slices below take four bytes off each end, so the file has to be longer than both markers.
  ASSERT_GT(written.size(), 8u);
  EXPECT_EQ(written.substr(0, 4), "head");
  EXPECT_EQ(written.substr(written.size() - 4), "tail");
  const std::vector<uint8_t> chunk(written.begin() + 4, written.end() - 4);
  TestFrame decoded(320, 240);
  EXPECT_EQ(DecodeByteRun(chunk, decoded), "");
  EXPECT_TRUE(decoded == frame);
}

}  // namespace
