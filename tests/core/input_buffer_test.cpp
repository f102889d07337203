/*
 * Drives the buffered reader over files of known bytes and compares what it returns, and the
 * offset it reports, at block borders, after seeks and at the end of the file. The reader is
 * shared state outside the fixture: it is started before a file is opened and released after the
 * test, and a file is closed before the next is opened. Reads past the end finish the process, so
 * those cases open their file inside the child process of EXPECT_EXIT.
 */
#include "core/input_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/console.h"
#include "support/run_program.h"

namespace {

// Bytes that differ from their neighbours and from the same offset of the
// next block, so a piece taken from the wrong place shows.
std::string PatternBytes(size_t count) {
  std::string bytes(count, '\0');
  // i * 7 alone repeats every 256 bytes; i / 251 shifts it. Byte 0 is 0, while byte 256 is (1792 +
  // 1) & 0xFF = 1.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// ReadBuffered ends the run when the file is too short, so outside the exit tests ask only for
// bytes that are there.
std::string Read(size_t count) {
  std::string bytes(count, '\0');
  ReadBuffered(bytes.data(), count);
  return bytes;
}

class InputBufferTest : public testing::Test {
 protected:
  void SetUp() override { StartInputBuffer(); }
  void TearDown() override { ReleaseInputBuffer(); }
  TempDir dir_;
};

TEST_F(InputBufferTest, ReadsAcrossBlockBoundariesAndLargeRequests) {
  std::string content = PatternBytes(3 * kInputBlockSize + 1000);
  WriteFileBytes(dir_ / "data.bin", content);
  ASSERT_TRUE(OpenInputFile((dir_ / "data.bin").string()));

  // Stops ten bytes before the border, so the next read has to join two blocks.
  EXPECT_EQ(Read(kInputBlockSize - 10), content.substr(0, kInputBlockSize - 10));
  // Ten bytes from the first block, the rest from the second.
  EXPECT_EQ(Read(30), content.substr(kInputBlockSize - 10, 30));
  EXPECT_EQ(InputOffset(), kInputBlockSize + 20u);
  // One request larger than two blocks.
  size_t large = 2 * kInputBlockSize + 5;
  EXPECT_EQ(Read(large), content.substr(kInputBlockSize + 20, large));

  std::string rest(5000, '\0');
  // What is left is 1000 - 5 - 20 = 975 bytes, fewer than the 5000 asked for.
  size_t expected = content.size() - (2 * kInputBlockSize + 5) - (kInputBlockSize + 20);
  // Unlike ReadBuffered, this call accepts a short file and returns the count it could deliver.
  EXPECT_EQ(ReadBufferedUpTo(rest.data(), rest.size()), expected);
  EXPECT_EQ(rest.substr(0, expected), content.substr(content.size() - expected));
  EXPECT_EQ(InputFileSize(), content.size());
  CloseInputFile();
}

TEST_F(InputBufferTest, SeekAndSkipMoveTheReadPosition) {
  std::string content = PatternBytes(2 * kInputBlockSize);
  WriteFileBytes(dir_ / "data.bin", content);
  ASSERT_TRUE(OpenInputFile((dir_ / "data.bin").string()));

  EXPECT_EQ(Read(4), content.substr(0, 4));
  SkipBuffered(100);  // within the block
  EXPECT_EQ(Read(4), content.substr(104, 4));
  SkipBuffered(kInputBlockSize);  // beyond it
  // 4 read + 100 skipped + 4 read + one block = block size + 108.
  EXPECT_EQ(InputOffset(), kInputBlockSize + 108u);
  EXPECT_EQ(Read(4), content.substr(kInputBlockSize + 108, 4));
  SeekInput(2);  // back into an earlier block
  EXPECT_EQ(Read(6), content.substr(2, 6));
  // Reading exactly the last three bytes must not count as truncation.
  SeekInput(kInputBlockSize * 2 - 3);
  EXPECT_EQ(Read(3), content.substr(kInputBlockSize * 2 - 3, 3));
  CloseInputFile();
}

TEST_F(InputBufferTest, FileEndingAtABlockBoundaryIsTruncatedOnTheNextRead) {
  std::string content = PatternBytes(kInputBlockSize);
  WriteFileBytes(dir_ / "exact.bin", content);
  std::string path = (dir_ / "exact.bin").string();
  // Exit code 3 marks wrong content, so that it cannot pass for the expected exit with 1. Reading
  // the full block succeeds; only the one byte after it is reported.
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        OpenInputFileOrFail(path);
        std::string all = Read(kInputBlockSize);
        if (all != content) std::_Exit(3);
        Read(1);
      },
      testing::ExitedWithCode(1), testing::Matcher<const std::string&>("ERROR: File truncated?\n"));
}

TEST_F(InputBufferTest, RequestBeyondTheEndIsTruncatedAndSkipToo) {
  WriteFileBytes(dir_ / "short.bin", PatternBytes(100));
  std::string path = (dir_ / "short.bin").string();
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        OpenInputFileOrFail(path);
        Read(101);
      },
      testing::ExitedWithCode(1), testing::Matcher<const std::string&>("ERROR: File truncated?\n"));
  // The file has 100 bytes, so the first skip lands exactly on its end and the second passes it by
  // one.
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        OpenInputFileOrFail(path);
        SkipBuffered(100);  // up to the end is fine
        SkipBuffered(1);
      },
      testing::ExitedWithCode(1), testing::Matcher<const std::string&>("ERROR: File truncated?\n"));
}

TEST_F(InputBufferTest, OpensTheNameOnDiskWhateverTheCaseTyped) {
  std::filesystem::create_directory(dir_ / "Frames");
  WriteFileBytes(dir_ / "Frames" / "f001.tga", "abc");
  ASSERT_TRUE(OpenInputFile((dir_ / "FRAMES" / "F001.TGA").string()));
  EXPECT_EQ(Read(3), "abc");
  CloseInputFile();
  // Directory and file both differ in case from the names on disk, and backslashes stand as
  // separators.
  ASSERT_TRUE(OpenInputFile(dir_.Path().string() + "\\frames\\F001.tga"));
  EXPECT_EQ(Read(3), "abc");
  CloseInputFile();
}

TEST_F(InputBufferTest, MissingFileIsReportedByExitHandler) {
  std::string path = (dir_ / "nothing.tga").string();
  // OpenInputFile leaves the failure to its caller, while OpenInputFileOrFail ends the run with
  // code 2.
  EXPECT_FALSE(OpenInputFile(path));
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        OpenInputFileOrFail(path);
      },
      testing::ExitedWithCode(1),
      testing::ContainsRegex("^DOS error 2 at [0-9A-F]{4}:[0-9A-F]{4}, File not found: /.*/nothing\\.tga\n$"));
}

}  // namespace
