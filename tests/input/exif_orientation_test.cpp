/*
 * Checks how an orientation is read from an Exif block, using blocks built in memory instead of
 * picture files. ExifBlock lays out the bytes from a list of entries, and Read passes them to
 * ExifOrientation with their exact length. One test expects the stored value back in both byte
 * orders; the other spoils a block in one way per case and expects Normal.
 */
#include "input/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// An Exif block in either byte order: IFD0 at `directory` holding `count`
// (as stored) and then the given 12-byte entries.
struct Entry {
  uint16_t Tag;
  uint16_t Type;
  uint32_t Count;
  uint32_t Value;  // a short sits in the first two bytes
};

std::vector<uint8_t> ExifBlock(bool bigEndian, const std::vector<Entry>& entries, uint32_t directory = 8,
                               int32_t storedCount = -1) {
  const uint8_t order = bigEndian ? 'M' : 'I';
  std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0, order, order};
  const auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      // Writing 0x0112 in two bytes shifts by 8 then 0 for big-endian (01 12), and by 0 then 8 for
      // little-endian (12 01).
      const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
      block.push_back(static_cast<uint8_t>(value >> shift));
    }
  };
  put(42, 2);
  // Only the stored offset changes, counted from the byte order mark; the entries stay at 8, so
  // another value points away from them.
  put(directory, 4);
  put(storedCount < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(storedCount), 2);
  for (const Entry& entry : entries) {
    put(entry.Tag, 2);
    put(entry.Type, 2);
    put(entry.Count, 4);
    // Matters for big-endian: 6 written as four bytes would be 00 00 00 06, leaving 0 in the first
    // two.
    if (entry.Type == 3) {
      put(entry.Value, 2);
      put(0, 2);
    } else {
      put(entry.Value, 4);
    }
  }
  return block;
}

// Placed before the orientation, it makes the search step over an entry.
constexpr Entry kMake{0x010F, 2, 4, 0x6D6143};
constexpr Entry Turn(uint32_t value) { return {0x0112, 3, 1, value}; }

Orientation Read(const std::vector<uint8_t>& block) { return ExifOrientation(block.data(), block.size()); }

TEST(ExifOrientationTest, TagIsFoundInEitherByteOrder) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "MM" : "II");
    for (uint32_t value = 1; value <= 8; ++value)
      EXPECT_EQ(Read(ExifBlock(bigEndian, {kMake, Turn(value)})), static_cast<Orientation>(value));
    EXPECT_EQ(Read(ExifBlock(bigEndian, {{0x0112, 4, 1, 6}})), Orientation::RotateClockwise);  // as a long
  }
}

// Whatever the block says, nothing outside it is read and the picture is
// shown as stored.
TEST(ExifOrientationTest, DamagedOrStrangeBlocksReadAsNormal) {
  std::vector<uint8_t> cut = ExifBlock(false, {kMake, Turn(6)});
  // Leaves 37 of 40 bytes: the low byte of the 6 survives, its high byte does not.
  cut.resize(cut.size() - 3);  // the orientation's value field cut short
  std::vector<uint8_t> wrongMagic = ExifBlock(false, {Turn(6)});
  wrongMagic[8] = 43;
  std::vector<uint8_t> notExif = ExifBlock(false, {Turn(6)});
  notExif[0] = 'e';
  struct Case {
    const char* Name;
    std::vector<uint8_t> Block;
  };
  // Turn(6) in a damaged block would show up as a rotation if the damage went unnoticed.
  const Case cases[] = {
      {"value 0", ExifBlock(true, {Turn(0)})},
      {"value 9", ExifBlock(false, {Turn(9)})},
      {"no such tag", ExifBlock(true, {kMake})},
      {"no values", ExifBlock(false, {{0x0112, 3, 0, 6}})},
      {"text type", ExifBlock(false, {{0x0112, 2, 1, 6}})},
      {"entry cut short", cut},
      {"more entries counted than there are", ExifBlock(true, {kMake}, 8, 0xFFFF)},
      {"directory beyond the block", ExifBlock(false, {Turn(6)}, 0xFFFFFFF0)},
      {"directory at the very end", ExifBlock(false, {Turn(6)}, 19)},
      {"unknown byte order", [] {
         std::vector<uint8_t> block = ExifBlock(false, {Turn(6)});
         block[6] = 'X';
         return block;
       }()},
      {"magic not 42", wrongMagic},
      {"not Exif", notExif},
      {"mark only", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Read(c.Block), Orientation::Normal);
  }
}

}  // namespace
