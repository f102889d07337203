/*
 * Checks when the buffered writer passes bytes on to the file and that the finished file holds
 * them in order. The tests compare the file's size on disk with the logical offset while writing,
 * then close the file and read it back. The writer is shared state: it is started before a file is
 * opened and released after the test. Failures to write or create end the process, so they run in
 * the child process of EXPECT_EXIT.
 */
#include "core/output_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/console.h"
#include "platform/output_file.h"
#include "support/run_program.h"

namespace {

// The seed shifts the whole pattern, so pieces written in the wrong order or twice show up in the
// comparison.
std::string PatternBytes(size_t count, int seed) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 13 + seed + i / 253) & 0xFF);
  return bytes;
}

// Bytes that reached the (still temporary) output file so far.
uint64_t BytesOnDisk() {
  struct stat status;
  // No expected size equals UINT64_MAX, so a failed fstat fails the check instead of passing as an
  // empty file.
  if (fstat(OutputFileDescriptor(), &status) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(status.st_size);
}

class OutputBufferTest : public testing::Test {
 protected:
  void SetUp() override { StartOutputBuffer(); }
  void TearDown() override { ReleaseOutputBuffer(); }
  TempDir dir_;
};

// A write that would bring the held bytes to kOutputBlockSize, 65534, flushes first, so at most
// 65533 are held.
TEST_F(OutputBufferTest, HoldsSmallWritesAndFlushesBeforeTheBlockFills) {
  std::string expected;
  OpenOutputFile((dir_ / "OUT.BIN").string());

  std::string first = PatternBytes(kOutputBlockSize - 2, 1);
  OutputBlock(first.data(), first.size());
  expected += first;
  EXPECT_EQ(BytesOnDisk(), 0u);

  OutputByte(0xA1);  // held + 1 = 65533: still fits
  expected += '\xA1';
  EXPECT_EQ(BytesOnDisk(), 0u);

  OutputByte(0xA2);  // held + 1 would reach 65534: flush first
  expected += '\xA2';
  EXPECT_EQ(BytesOnDisk(), kOutputBlockSize - 1);
  // The offset counts the held byte too: 65533 on disk + 1 held = 65534.
  EXPECT_EQ(OutputOffset(), kOutputBlockSize);

  std::string second = PatternBytes(kOutputBlockSize - 2, 2);
  OutputBlock(second.data(), second.size());  // 1 + 65532 = 65533: appended
  expected += second;
  EXPECT_EQ(BytesOnDisk(), kOutputBlockSize - 1);

  std::string third = PatternBytes(1, 3);
  OutputBlock(third.data(), third.size());  // would reach 65534: flush first
  expected += third;
  EXPECT_EQ(BytesOnDisk(), 2 * kOutputBlockSize - 2);

  // Closing has to write the one byte still held; without it the file would be a byte short.
  CloseOutputFile();
  EXPECT_EQ(ReadFileBytes(dir_ / "OUT.BIN"), expected);
}

TEST_F(OutputBufferTest, LargeBlocksGoStraightThroughAfterTheHeldBytes) {
  std::string expected;
  OpenOutputFile((dir_ / "LARGE.BIN").string());

  std::string header = PatternBytes(10, 4);
  OutputBlock(header.data(), header.size());
  expected += header;

  std::string exact = PatternBytes(kOutputBlockSize, 5);
  OutputBlock(exact.data(), exact.size());
  expected += exact;
  // The 10 held bytes must go out before the block that bypasses the buffer, or the file would be
  // out of order. Nothing is held afterwards.
  EXPECT_EQ(BytesOnDisk(), 10 + kOutputBlockSize);

  std::string huge = PatternBytes(5 * kOutputBlockSize + 17, 6);
  OutputBlock(huge.data(), huge.size());
  expected += huge;
  EXPECT_EQ(BytesOnDisk(), expected.size());
  EXPECT_EQ(OutputOffset(), expected.size());

  CloseOutputFile();
  EXPECT_EQ(ReadFileBytes(dir_ / "LARGE.BIN"), expected);
}

TEST_F(OutputBufferTest, SeekOutputPatchesAHeaderWrittenEarlier) {
  OpenOutputFile((dir_ / "PATCH.BIN").string());
  OutputBlock("\0\0\0\0", 4);  // size placeholder, patched below
  std::string body = PatternBytes(100000, 7);
  OutputBlock(body.data(), 50000);
  // 50004 held + 50000 passes the limit, so the placeholder is already on disk when it is patched,
  // while this second half is still held.
  OutputBlock(body.data() + 50000, 50000);
  uint64_t end = OutputOffset();
  EXPECT_EQ(end, 100004u);
  // The held bytes belong at the old position, so they have to be written before the position
  // moves.
  SeekOutput(0);
  OutputBlock("SIZE", 4);
  // Without going back to the end, the next byte would overwrite the body at offset 4.
  SeekOutput(end);
  OutputByte('!');
  CloseOutputFile();
  EXPECT_EQ(ReadFileBytes(dir_ / "PATCH.BIN"), "SIZE" + body + "!");
}

TEST(WriteCheckedTest, AFailedWriteIsUnableToWriteToDisk) {
  // On Linux, writes to this device fail with "no space left", which stands in for a full disk.
  ASSERT_TRUE(std::filesystem::exists("/dev/full"));
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        int full = open("/dev/full", O_WRONLY);
        WriteChecked(full, "abc", 3);
      },
      testing::ExitedWithCode(1),
      testing::Matcher<const std::string&>("\nERROR: Unable to write to disk.\nAborting.\n"));
}

TEST(OutputBufferOpenTest, AnOutputThatCannotBeCreatedIsReportedByExitHandler) {
  TempDir dir;
  // The directory "missing" is never created, so creating the file fails with ENOENT, reported as
  // code 2.
  std::string path = (dir / "missing" / "OUT.FLC").string();
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        OpenOutputFile(path);
      },
      testing::ExitedWithCode(1),
      testing::ContainsRegex("^DOS error 2 at [0-9A-F]{4}:[0-9A-F]{4}, File not found: /.*/missing/OUT\\.FLC\n$"));
}

}  // namespace
