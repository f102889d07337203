/*
 * Checks allocation, hand-over and release of picture rows and float arrays against a memory
 * limit. SetAvailableMemoryForTest replaces the system's figure for the whole process, so tests
 * that set it in the parent put it back with std::nullopt. A picture that does not fit ends the
 * run, and is therefore tried in a child process, while AllocFloats only returns false.
 */
#include "core/picture_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace {

std::string MemoryReport(const std::string& required, const std::string& available) {
  return "\nError: Not enough memory for picture buffer.\n  (" + required + " bytes required, only " + available +
         " available.)\n";
}

struct ReportCase {
  uint32_t BytesPerRow;
  uint32_t RowCount;
  uint64_t Available;
  const char* Required;
};

// The required count is rows x (bytes per row + 4), in 64 bits: the second
// case would wrap to a small number in 32.
TEST(PictureBufferTest, TooLargeAPictureEndsWithTheMemoryReport) {
  // 480 x (640 + 4) = 309120, so the last case is one byte short. In 32 bits, 50000 x 100004 would
  // wrap to 705232704, which would seem to fit into the 1073741824 available.
  const ReportCase cases[] = {
      {640, 480, 1000, "309120"},
      {100000, 50000, 1u << 30, "5000200000"},
      {640, 480, 309119, "309120"},
  };
  for (const ReportCase& c : cases) {
    EXPECT_EXIT(
        {
          ConsoleStartLog(stdout, stderr);
          SetAvailableMemoryForTest(c.Available);
          PictureBuffer picture;
          AllocPicture(picture, c.BytesPerRow, c.RowCount);
        },
        testing::ExitedWithCode(1),
        testing::Matcher<const std::string&>(MemoryReport(c.Required, std::to_string(c.Available))))
        << c.BytesPerRow << " x " << c.RowCount;
  }
}

TEST(PictureBufferTest, AllocatesZeroedRowsWhenTheRequirementJustFits) {
  // Exactly the required amount, which must be accepted.
  SetAvailableMemoryForTest(309120);
  PictureBuffer picture;
  AllocPicture(picture, 640, 480);
  SetAvailableMemoryForTest(std::nullopt);
  ASSERT_NE(picture.Rows, nullptr);
  EXPECT_EQ(picture.BytesPerRow, 640u);
  EXPECT_EQ(picture.RowCount, 480u);
  // Counting gives one check at the end instead of one for each of the 307200 bytes.
  size_t nonZero = 0;
  for (uint32_t row = 0; row < picture.RowCount; ++row) {
    // The rows lie end to end in one block, without gaps.
    ASSERT_EQ(picture.Rows[row], picture.Rows[0] + static_cast<size_t>(row) * 640) << row;
    for (uint32_t x = 0; x < picture.BytesPerRow; ++x) nonZero += picture.Rows[row][x] != 0;
  }
  EXPECT_EQ(nonZero, 0u);
  picture.Rows[479][639] = 7;  // the last byte belongs to the picture
  FreePicture(picture);
  EXPECT_EQ(picture.Rows, nullptr);
  EXPECT_EQ(picture.RowCount, 0u);
}

TEST(PictureBufferTest, MovePictureReleasesTheDestinationAndEmptiesTheSource) {
  PictureBuffer destination;
  PictureBuffer source;
  AllocPicture(destination, 8, 2);
  AllocPicture(source, 12, 3);
  source.Rows[2][11] = 0x5A;
  // Kept to show that the move hands over the same row table instead of copying it.
  uint8_t** sourceRows = source.Rows;

  MovePicture(destination, source);

  EXPECT_EQ(destination.BytesPerRow, 12u);
  EXPECT_EQ(destination.RowCount, 3u);
  EXPECT_EQ(destination.Rows, sourceRows);
  EXPECT_EQ(destination.Rows[2][11], 0x5A);
  EXPECT_EQ(source.BytesPerRow, 0u);
  EXPECT_EQ(source.RowCount, 0u);
  EXPECT_EQ(source.Rows, nullptr);
  // If the source kept its pointers, both buffers would own the same memory and it could be freed
  // twice.
  EXPECT_EQ(source.Block, nullptr);
  FreePicture(destination);
}

TEST(PictureBufferTest, AllocFloatsRefusesMoreThanIsAvailable) {
  float* floats = nullptr;
  // 100 floats of 4 bytes need 400, so 399 must be refused and the pointer left null.
  SetAvailableMemoryForTest(399);
  EXPECT_FALSE(AllocFloats(floats, 100));
  EXPECT_EQ(floats, nullptr);
  SetAvailableMemoryForTest(400);
  ASSERT_TRUE(AllocFloats(floats, 100));
  SetAvailableMemoryForTest(std::nullopt);
  floats[99] = 1.5f;
  FreeFloats(floats, 100);
  EXPECT_EQ(floats, nullptr);
}

TEST(PictureBufferTest, AvailableMemoryReadsTheSystemFigure) {
  SetAvailableMemoryForTest(std::nullopt);
  EXPECT_GT(AvailableMemory(), 0u);
}

}  // namespace
