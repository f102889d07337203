// Hand-worked chunk data for the cases where the packet rules decide the
// bytes: packet limits, merge distances, fillers, row ends and tolerance.
#include "output/flic/chunk_encoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "output/flic/chunk_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the parts in order, which lets the expected data below be written as packet headers
// followed by slices of the source row.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
Bytes Repeat(uint8_t value, size_t count) { return Bytes(count, value); }
Bytes Slice(const uint8_t* row, size_t from, size_t to) { return Bytes(row + from, row + to); }

struct Encoded {
  Bytes Data;
  uint16_t RowsWithPackets = 0;
};

// Holds what one encoder call needs: a line buffer started for this row width and an empty spool.
// The destructor releases the spool, so the bytes have to be drained before the helper that owns
// the Tools returns.
struct Tools {
  Tools(uint32_t bytesPerRow) {
    StartLineBuffer(Line, bytesPerRow);
    StartChunkSpool(Spool);
  }
  ~Tools() { ReleaseChunkSpool(Spool); }
  LineBuffer Line;
  ChunkSpool Spool;
};

Bytes ByteRunOf(const TestFrame& frame) {
  Tools tools(frame.Picture.BytesPerRow);
  EncodeByteRun(frame.Picture, tools.Line, tools.Spool);
  return DrainToBytes(tools.Spool);
}

Bytes PixelRunOf(const TestFrame& frame, uint32_t bytesPerPixel) {
  Tools tools(frame.Picture.BytesPerRow);
  EncodePixelRun(frame.Picture, bytesPerPixel, tools.Line, tools.Spool);
  return DrainToBytes(tools.Spool);
}

Bytes LineDeltaOf(const TestFrame& previous, const TestFrame& current) {
  Tools tools(current.Picture.BytesPerRow);
  EncodeLineDelta(previous.Picture, current.Picture, tools.Line, tools.Spool);
  return DrainToBytes(tools.Spool);
}

// The number of rows with packets is the encoder's return value and is not part of the drained
// bytes, so a test has to check both halves of the result.
Encoded WordDeltaOf(const TestFrame& previous, const TestFrame& current) {
  Tools tools(current.Picture.BytesPerRow);
  Encoded out;
  out.RowsWithPackets = EncodeWordDelta(previous.Picture, current.Picture, tools.Line, tools.Spool);
  out.Data = DrainToBytes(tools.Spool);
  return out;
}

// Takes the current frame as non-const because the encoder writes into it: pixels within tolerance
// get the previous frame's value. Callers look at the frame again after the call.
Encoded PixelDeltaOf(const TestFrame& previous, TestFrame& current, uint32_t bytesPerPixel, uint32_t tolerance) {
  Tools tools(current.Picture.BytesPerRow);
  Encoded out;
  out.RowsWithPackets =
      EncodePixelDelta(previous.Picture, current.Picture, bytesPerPixel, tolerance, tools.Line, tools.Spool);
  out.Data = DrainToBytes(tools.Spool);
  return out;
}

// The constructor has already pointed the picture's row into Bytes. Assigning exactly as many
// bytes keeps the vector's storage in place, so that pointer stays valid.
TestFrame OneRow(const Bytes& row) {
  TestFrame frame(static_cast<uint32_t>(row.size()), 1);
  frame.Bytes = row;
  return frame;
}

// Runs of three, alternating between two values.
Bytes RunsOfThree(size_t length) {
  Bytes row(length);
  // Indexes 0 to 2 give 1, 3 to 5 give 2, 6 to 8 give 1 again.
  for (size_t i = 0; i < length; ++i) row[i] = (i / 3) % 2 ? 2 : 1;
  return row;
}

Bytes NeighboursDiffer(size_t length) {
  Bytes row(length);
  // The value wraps from 255 to 0 at index 256, and neighbours still differ there.
  for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(i);
  return row;
}

struct ByteRunCase {
  const char* Name;
  Bytes Row;
  Bytes Expected;  // packet count, then packets
};

// In BYTE_RUN a positive n repeats one byte n times and a negative n copies -n literal bytes. Each
// row starts with a packet count of one byte, which is what separates the 255-packet case from the
// 256-packet case.
TEST(EncodeByteRun, RowsAsHandWorked) {
  const Bytes ramp = NeighboursDiffer(300);
  const Bytes runs765 = RunsOfThree(765);
  const Bytes runs768 = RunsOfThree(768);
  Bytes runs765Packets = {255};
  // 765 bytes are 255 runs of three, so the count byte is just large enough and each run stays a
  // packet of its own.
  for (size_t i = 0; i < 255; ++i) runs765Packets.insert(runs765Packets.end(), {3, static_cast<uint8_t>(i % 2 ? 2 : 1)});
  // 768 bytes would need 256 run packets, more than the count byte can hold, so the whole row is
  // expected as literals: 6 x 127 + 6 = 768, seven packets. 0x81 is -127 and 0xFA is -6.
  Bytes literals768 = {7};
  for (size_t i = 0; i < 6; ++i) literals768 = Cat({literals768, {0x81}, Slice(runs768.data(), i * 127, i * 127 + 127)});
  literals768 = Cat({literals768, {0xFA}, Slice(runs768.data(), 762, 768)});

  // Long stretches split at 127: 320 = 127 + 127 + 66, and 128 leaves a run of one. The ramp's 300
  // bytes end in a literal of 46, written 0xD2. In {1, 2, 2, 3} a separate run of two would take 6
  // bytes of packets against 5 for one literal. With a run of three both forms take 6, and the run
  // is expected.
  const ByteRunCase cases[] = {
      {"320 bytes of one value", Repeat(7, 320), {3, 127, 7, 127, 7, 66, 7}},
      {"run of 128", Repeat(9, 128), {2, 127, 9, 1, 9}},
      {"every byte differs from its neighbours",
       ramp,
       Cat({{3, 0x81}, Slice(ramp.data(), 0, 127), {0x81}, Slice(ramp.data(), 127, 254), {0xD2},
            Slice(ramp.data(), 254, 300)})},
      {"one byte", {9}, {1, 0xFF, 9}},
      {"run then literal", {5, 5, 5, 9}, {2, 3, 5, 0xFF, 9}},
      {"run of two joins the literal", {1, 2, 2, 3}, {1, 0xFC, 1, 2, 2, 3}},
      {"run of three between literals", {1, 2, 2, 2, 3}, {3, 0xFF, 1, 3, 2, 0xFF, 3}},
      {"255 packets stay", runs765, runs765Packets},
      {"256 packets become literals", runs768, literals768},
  };
  for (const ByteRunCase& c : cases) {
    EXPECT_EQ(ByteRunOf(OneRow(c.Row)), c.Expected) << c.Name;
  }
}

// Packets end with the row even where the value goes on: the 6s of row 0 and row 1 stay in
// separate packets. Row 1 is a run of three 6s and a literal 1.
TEST(EncodeByteRun, EveryRowCarriesItsCount) {
  TestFrame frame(4, 3, 6);
  frame.Row(1)[3] = 1;
  EXPECT_EQ(ByteRunOf(frame), (Bytes{1, 4, 6, 2, 3, 6, 0xFF, 1, 1, 4, 6}));
}

struct PixelRunCase {
  const char* Name;
  uint32_t BytesPerPixel;
  Bytes Row;
  Bytes Expected;
};

// The signs are those of BYTE_RUN, but n counts pixels and a value is a whole pixel. The first two
// cases hold the same pattern and differ in pixel size: with 2 bytes the closing pair joins the
// literal (0xFC, four pixels), with 3 bytes it becomes a run, 4 bytes instead of 6.
TEST(EncodePixelRun, RowsAsHandWorked) {
  const Bytes a2 = {1, 0}, b2 = {2, 0}, c2 = {3, 0};
  const Bytes a3 = {1, 0, 0}, b3 = {2, 0, 0}, c3 = {3, 0, 0};
  Bytes longRun;
  // 900 bytes, but the limit of 127 applies to pixels: 127 + 127 + 46 = 300.
  for (int i = 0; i < 300; ++i) longRun = Cat({longRun, {4, 5, 6}});
  const PixelRunCase cases[] = {
      // A 2-pixel run of 2-byte pixels costs what two literal pixels cost.
      {"15-bit row ending in a 2-pixel run", 2, Cat({a2, b2, c2, c2}), Cat({{1, 0xFC}, a2, b2, c2, c2})},
      {"24-bit row ending in a 2-pixel run", 3, Cat({a3, b3, c3, c3}), Cat({{2, 0xFE}, a3, b3, {2}, c3})},
      {"300 equal pixels", 3, longRun, {3, 127, 4, 5, 6, 127, 4, 5, 6, 46, 4, 5, 6}},
      {"one pixel", 2, a2, Cat({{1, 0xFF}, a2})},
  };
  for (const PixelRunCase& c : cases) {
    EXPECT_EQ(PixelRunOf(OneRow(c.Row), c.BytesPerPixel), c.Expected) << c.Name;
  }
}

struct LineDeltaCase {
  const char* Name;
  uint32_t Width;
  std::vector<std::pair<uint32_t, uint8_t>> Changes;  // byte index, new value
  Bytes Expected;
};

// The data starts with two low-byte-first words, the first row and the number of rows. Each row
// then has a count byte and packets of skip, n and values. The signs are the reverse of BYTE_RUN:
// positive n is literal, negative n is a run.
TEST(EncodeLineDelta, RowsAsHandWorked) {
  // A new packet costs two bytes, skip and n. Two unchanged bytes cost the same when copied, so
  // the changes at 10 and 13 share a packet of four; three would cost more, so 14 gets its own
  // packet with skip 3. In the last case the six 5s come out as one literal and a run of five
  // (0xFB).
  const LineDeltaCase cases[] = {
      // Skip 300: a filler packet passes 255 bytes and rewrites byte 255.
      {"change 300 bytes in", 320, {{300, 9}}, {0, 0, 1, 0, 2, 255, 1, 0, 44, 1, 9}},
      {"two unchanged bytes between changes", 20, {{10, 1}, {13, 2}}, {0, 0, 1, 0, 1, 10, 4, 1, 0, 0, 2}},
      {"three unchanged bytes between changes", 20, {{10, 1}, {14, 2}}, {0, 0, 1, 0, 2, 10, 1, 1, 3, 1, 2}},
      {"run ending inside the stretch joins the byte before it",
       20,
       {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}, {15, 5}, {16, 6}},
       {0, 0, 1, 0, 2, 10, 0xFA, 5, 0, 1, 6}},
      {"run closing the stretch stays apart", 20,
       {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}, {15, 5}},
       {0, 0, 1, 0, 2, 10, 1, 5, 0, 0xFB, 5}},
  };
  for (const LineDeltaCase& c : cases) {
    TestFrame previous(c.Width, 1);
    TestFrame current = previous;
    // The frames start out equal and zero, so the listed bytes are the only differences, provided
    // the new value is not zero.
    for (auto [at, value] : c.Changes) current.Row(0)[at] = value;
    EXPECT_EQ(LineDeltaOf(previous, current), c.Expected) << c.Name;
  }
}

TEST(EncodeLineDelta, NamesTheRangeOfChangedRows) {
  TestFrame previous(4, 5);
  TestFrame current = previous;
  current.Row(1)[0] = 1;
  current.Row(3)[3] = 2;
  // Rows 1 to 3; the unchanged row 2 inside the range has no packets.
  EXPECT_EQ(LineDeltaOf(previous, current), (Bytes{1, 0, 3, 0, 1, 0, 1, 1, 0, 1, 3, 1, 2}));
}

// The row range may not be empty, so an unchanged frame is written as one row, the last, with a
// packet count of 0.
TEST(EncodeLineDelta, FrameWithoutChangesNamesTheLastRow) {
  TestFrame frame(8, 3, 4);
  EXPECT_EQ(LineDeltaOf(frame, frame), (Bytes{2, 0, 1, 0, 0}));
}

TEST(EncodeLineDelta, RowOfMoreThan255PacketsBecomesOneLiteral) {
  TestFrame previous(1200, 1);
  TestFrame current = previous;
  // Three unchanged bytes lie between neighbouring changes, one too many to merge, so the row
  // would need 300 packets and the count byte ends at 255.
  for (uint32_t i = 0; i < 300; ++i) current.Row(0)[4 * i + 1] = 7;  // 300 packets apart
  const uint8_t* row = current.Row(0);
  Bytes expected = Cat({{0, 0, 1, 0, 10, 1, 127}, Slice(row, 1, 128)});
  // The literal starts at the first changed byte, 1, and runs to the row end, past the last change
  // at 1197: 9 x 127 + 56 = 1199 bytes in ten packets. Only the first packet has a skip.
  for (uint32_t i = 1; i < 9; ++i) expected = Cat({expected, {0, 127}, Slice(row, 1 + 127 * i, 128 + 127 * i)});
  expected = Cat({expected, {0, 56}, Slice(row, 1144, 1200)});
  EXPECT_EQ(LineDeltaOf(previous, current), expected);
}

struct WordDeltaCase {
  const char* Name;
  uint32_t BytesPerRow;
  std::vector<std::pair<uint32_t, uint8_t>> Changes;  // byte index, new value
  Bytes Expected;                                     // one row with packets
};

// Each row starts with a packet count word. The skip is in bytes and n in words, so two unchanged
// words give a skip of 4. One unchanged word costs no more than a packet header and is merged.
TEST(EncodeWordDelta, RowsAsHandWorked) {
  // In the filler case the first packet ends after word 127, at word 128, and the remaining 72
  // words are a skip of 144. In the odd-width case byte 1 is the second half of word 0, so the
  // whole word goes out as 0, 8.
  const WordDeltaCase cases[] = {
      {"one unchanged word between changes", 16, {{0, 1}, {1, 1}, {4, 2}, {5, 2}}, {1, 0, 0, 3, 1, 1, 0, 0, 2, 2}},
      {"two unchanged words between changes", 16, {{0, 1}, {1, 1}, {6, 2}, {7, 2}},
       {2, 0, 0, 1, 1, 1, 4, 1, 2, 2}},
      {"run closing the stretch", 16, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}},
       {2, 0, 2, 1, 3, 3, 0, 0xFD, 3, 3}},
      // Skip 200 words: a filler passes 127 words (254 bytes) and rewrites word 127.
      {"change 200 words in", 600, {{400, 5}, {401, 6}}, {2, 0, 254, 1, 0, 0, 144, 1, 5, 6}},
      {"odd width: a change in the first byte", 5, {{1, 8}}, {1, 0, 0, 1, 0, 8}},
  };
  for (const WordDeltaCase& c : cases) {
    TestFrame previous(c.BytesPerRow, 1);
    TestFrame current = previous;
    for (auto [at, value] : c.Changes) current.Row(0)[at] = value;
    const Encoded encoded = WordDeltaOf(previous, current);
    EXPECT_EQ(encoded.RowsWithPackets, 1) << c.Name;
    EXPECT_EQ(encoded.Data, c.Expected) << c.Name;
  }
}

// 0xFFFE is -2 and passes rows 0 and 1; 0xFFFF is -1 and passes row 3. Nothing is written for row
// 5, which follows the last changed row.
TEST(EncodeWordDelta, PassedRowsAreNegativeWordsAndTrailingRowsAreLeftOut) {
  TestFrame previous(4, 6);
  TestFrame current = previous;
  current.Row(2)[0] = 0xA1;
  current.Row(4)[1] = 0xB2;
  const Encoded encoded = WordDeltaOf(previous, current);
  EXPECT_EQ(encoded.RowsWithPackets, 2);
  EXPECT_EQ(encoded.Data,
            (Bytes{0xFE, 0xFF, 1, 0, 0, 1, 0xA1, 0, 0xFF, 0xFF, 1, 0, 0, 1, 0, 0xB2}));
}

TEST(EncodeWordDelta, UnchangedFramesGiveNothing) {
  TestFrame frame(6, 3, 1);
  const Encoded same = WordDeltaOf(frame, frame);
  EXPECT_EQ(same.RowsWithPackets, 0);
  EXPECT_TRUE(same.Data.empty());

  // Of an odd-width row only whole words are compared.
  TestFrame previous(5, 2);
  TestFrame current = previous;
  // Five bytes hold two words, bytes 0 to 3. Byte 4 belongs to neither, so its change yields no
  // packet.
  current.Row(1)[4] = 9;
  const Encoded lastColumn = WordDeltaOf(previous, current);
  EXPECT_EQ(lastColumn.RowsWithPackets, 0);
  EXPECT_TRUE(lastColumn.Data.empty());
}

// PIXEL_DELTA skips count pixels, so one byte reaches 255. The filler rewrites pixel 255 with its
// unchanged value and ends at pixel 256; 256 + 44 = 300.
TEST(EncodePixelDelta, LongSkipUsesFillerPackets) {
  TestFrame previous(310 * 3, 1);
  TestFrame current = previous;
  current.Row(0)[900] = 1;  // pixel 300
  const Encoded encoded = PixelDeltaOf(previous, current, 3, 0);
  EXPECT_EQ(encoded.RowsWithPackets, 1);
  EXPECT_EQ(encoded.Data, (Bytes{2, 0, 255, 1, 0, 0, 0, 44, 1, 1, 0, 0}));
}

TEST(EncodePixelDelta, ToleranceZeroRewritesNothing) {
  TestFrame previous(4 * 3, 2);
  TestFrame current = previous;
  current.Row(0)[3] = 1;  // pixel 1 differs by one step of blue
  // Copied before the call, because the encoder may write to current.
  const TestFrame before = current;
  const Encoded encoded = PixelDeltaOf(previous, current, 3, 0);
  EXPECT_EQ(encoded.RowsWithPackets, 1);
  EXPECT_EQ(encoded.Data, (Bytes{1, 0, 1, 1, 1, 0, 0}));
  EXPECT_EQ(current, before);
}

TEST(EncodePixelDelta, PixelsWithinToleranceAreUnchangedAndRewritten) {
  TestFrame previous(4 * 3, 2);
  TestFrame current = previous;
  const Bytes row0 = {2, 2, 0, /* 8: within */ 2, 2, 1, /* 9: within */ 3, 1, 0, /* 10: changed */ 0, 0, 0};
  const Bytes row1 = {1, 2, 2, /* 9 */ 0, 0, 0, 0, 0, 0, 2, 0, 0 /* 4 */};
  std::copy(row0.begin(), row0.end(), current.Row(0));
  std::copy(row1.begin(), row1.end(), current.Row(1));
  // The limit is a squared distance and is inclusive: 4 + 4 + 1 = 9 still passes, 9 + 1 = 10 does
  // not. That leaves one packet, with skip 2, in row 0. Row 1 is within tolerance throughout and
  // gets no packets, yet its pixels are still rewritten.
  const Encoded encoded = PixelDeltaOf(previous, current, 3, 9);
  EXPECT_EQ(encoded.RowsWithPackets, 1);
  EXPECT_EQ(encoded.Data, (Bytes{1, 0, 2, 1, 3, 1, 0}));
  // What a player shows: the changed pixel, the previous frame elsewhere.
  EXPECT_EQ(Bytes(current.Row(0), current.Row(0) + 12), (Bytes{0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(current.Row(1), current.Row(1) + 12), Bytes(12, 0));
}

TEST(EncodePixelDelta, FifteenBitChannelsAreWidenedToEightBits) {
  // Red one 5-bit step apart: a distance of 8 x 8 = 64.
  TestFrame previous(2, 1);
  TestFrame current = previous;
  current.Row(0)[1] = 0x04;  // red 1
  // Kept aside because the first call overwrites current with the previous pixels, which would
  // leave no difference for the second call to find.
  TestFrame strict = current;
  EXPECT_EQ(PixelDeltaOf(previous, current, 2, 64).RowsWithPackets, 0);
  EXPECT_EQ(current, previous);
  const Encoded encoded = PixelDeltaOf(previous, strict, 2, 63);
  EXPECT_EQ(encoded.RowsWithPackets, 1);
  EXPECT_EQ(encoded.Data, (Bytes{1, 0, 0, 1, 0x00, 0x04}));
}

TEST(EncodePixelDelta, FifteenBitAttributeBitAloneIsNoChange) {
  // Pixel 0 differs only in bit 15, pixel 1 by one step of blue: below one
  // channel step of tolerance and at it, pixel 0 is unchanged and takes the
  // previous word.
  for (const uint32_t tolerance : {0u, 16u, 64u}) {
    SCOPED_TRACE(tolerance);
    TestFrame previous(2 * 2, 1);
    TestFrame current = previous;
    current.Row(0)[1] = 0x80;
    current.Row(0)[2] = 0x01;
    // One 5-bit step widens to 8, so its squared distance is 64. Tolerances 0 and 16 leave pixel 1
    // changed, 64 does not.
    const bool blueWithin = tolerance >= 64;
    const Encoded encoded = PixelDeltaOf(previous, current, 2, tolerance);
    EXPECT_EQ(encoded.RowsWithPackets, blueWithin ? 0 : 1);
    EXPECT_EQ(encoded.Data, blueWithin ? Bytes{} : (Bytes{1, 0, 1, 1, 0x01, 0x00}));
    // Byte 1 held the attribute bit and is 0 at each tolerance, so pixel 0 is rewritten even when
    // the tolerance is 0.
    EXPECT_EQ(Bytes(current.Row(0), current.Row(0) + 4), (Bytes{0, 0, blueWithin ? uint8_t{0} : uint8_t{1}, 0}));
  }
}

}  // namespace
