/*
 * Pins the byte layout of the flic, frame and chunk headers and the choice of variant from type
 * word and depth. Headers are stored and compared with bytes written out by hand, then loaded
 * back, so an error made alike in storing and loading still shows. The last test checks the
 * variant lookup against fixed cases and then against the variant table itself.
 */
#include "output/flic/flic_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Every field at its byte offset, little-endian, with distinct values so a
// swapped or shifted field shows.
TEST(FlicFormatTest, HeaderFieldsSitAtTheirOffsets) {
  FlicHeader header;
  header.Size = 0x04030201;
  header.Type = kFlicTypeFlc;
  header.Frames = 0x0605;
  header.Width = 0x0807;
  header.Height = 0x0A09;
  header.Depth = 16;
  header.Flags = 0x0C0B;
  header.Speed = 0x100F0E0D;
  // Setting the first and last element pins both ends of the reserved areas: bytes 20 to 79 here,
  // 88 to 127 for the second.
  header.Reserved1[0] = 0xA1;
  header.Reserved1[59] = 0xA2;
  header.FirstFrameOffset = 0x14131211;
  header.SecondFrameOffset = 0x18171615;
  header.Reserved2[0] = 0xB1;
  header.Reserved2[39] = 0xB2;

  FlicHeaderBytes bytes{};
  StoreFlicHeader(header, bytes);
  // Starts at zero, so a stray write to a byte not listed below fails the comparison too.
  FlicHeaderBytes expected{};
  const std::array<std::pair<size_t, uint8_t>, 30> fields = {{
      {0, 0x01},   {1, 0x02},   {2, 0x03},   {3, 0x04},   {4, 0x12},   {5, 0xAF},
      {6, 0x05},   {7, 0x06},   {8, 0x07},   {9, 0x08},   {10, 0x09},  {11, 0x0A},
      {12, 16},    {13, 0},     {14, 0x0B},  {15, 0x0C},  {16, 0x0D},  {17, 0x0E},
      {18, 0x0F},  {19, 0x10},  {20, 0xA1},  {79, 0xA2},  {80, 0x11},  {81, 0x12},
      {82, 0x13},  {83, 0x14},  {84, 0x15},  {87, 0x18},  {88, 0xB1},  {127, 0xB2},
  }};
  for (auto [at, value] : fields) expected[at] = value;
  // Completes the second frame offset in bytes 84 to 87: 0x18171615 is stored as 15 16 17 18.
  expected[85] = 0x16;
  expected[86] = 0x17;
  EXPECT_EQ(bytes, expected);

  FlicHeader back = LoadFlicHeader(bytes);
  FlicHeaderBytes again{};
  // Storing the loaded header again checks every stored field at once, without comparing them one
  // by one.
  StoreFlicHeader(back, again);
  EXPECT_EQ(again, bytes);
  EXPECT_EQ(back.Speed, 0x100F0E0Du);
  // The speed word is the low half of the 32-bit speed: 0x100F0E0D gives 0x0E0D. Setting it must
  // leave the upper half, 0x100F, alone.
  EXPECT_EQ(FlicSpeedWord(back), 0x0E0D);
  SetFlicSpeedWord(back, 0xFFFF);
  EXPECT_EQ(back.Speed, 0x100FFFFFu);
}

TEST(FlicFormatTest, FrameAndChunkHeaders) {
  // Magic is not set here, yet FA F1 is expected at bytes 4 and 5, so a default frame header must
  // store as a valid one.
  FrameHeader frame;
  frame.Size = 0x00000316;
  frame.Chunks = 2;
  std::array<uint8_t, kFrameHeaderSize> frameBytes{};
  StoreFrameHeader(frame, frameBytes);
  const std::array<uint8_t, kFrameHeaderSize> frameExpected = {0x16, 0x03, 0, 0, 0xFA, 0xF1, 2, 0,
                                                               0,    0,    0, 0, 0,    0,    0, 0};
  EXPECT_EQ(frameBytes, frameExpected);
  FrameHeader frameBack = LoadFrameHeader(frameBytes);
  EXPECT_EQ(frameBack.Size, 0x316u);
  EXPECT_EQ(frameBack.Magic, kFrameMagic);
  EXPECT_EQ(frameBack.Chunks, 2);
  EXPECT_TRUE(IsFrameMagic(0xF1FA));
  EXPECT_TRUE(IsFrameMagic(0xF1FE));
  EXPECT_FALSE(IsFrameMagic(0xF100));

  // 778 is the size of a full palette chunk: 6 header bytes, 2 for the packet count, 2 for skip
  // and count, and 768 of colour.
  ChunkHeader chunk{778, COLOR_256};
  std::array<uint8_t, kChunkHeaderSize> chunkBytes{};
  StoreChunkHeader(chunk, chunkBytes);
  const std::array<uint8_t, kChunkHeaderSize> chunkExpected = {0x0A, 0x03, 0, 0, 4, 0};
  EXPECT_EQ(chunkBytes, chunkExpected);
  ChunkHeader chunkBack = LoadChunkHeader(chunkBytes);
  EXPECT_EQ(chunkBack.Size, 778u);
  EXPECT_EQ(chunkBack.Type, COLOR_256);
}

TEST(FlicFormatTest, VariantFromTypeWordAndDepth) {
  struct Case {
    uint16_t Type;
    uint16_t Depth;
    std::optional<FlicVariant> Variant;
  };
  // Depth matters only for some type words: 0xAF11 is Fli even at 16, 0xAF12 turns to Flx at 16
  // but not at 24, and 0xAF43 is Flt at 24 and Flh at 8 or 16. An unknown type word gives no
  // variant.
  const Case cases[] = {
      {0xAF11, 8, FlicVariant::Fli},  {0xAF11, 16, FlicVariant::Fli}, {0xAF12, 8, FlicVariant::Flc},
      {0xAF12, 16, FlicVariant::Flx}, {0xAF12, 24, FlicVariant::Flc}, {0xAF43, 16, FlicVariant::Flh},
      {0xAF43, 24, FlicVariant::Flt}, {0xAF43, 8, FlicVariant::Flh},  {0xAF44, 8, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FlicVariantFromHeader(c.Type, c.Depth), c.Variant) << std::hex << c.Type << " " << c.Depth;
  }
  // Each variant's own type word and depth name it again.
  for (const FlicVariantInfo& info : kFlicVariants) {
    EXPECT_EQ(FlicVariantFromHeader(info.Type, info.Depth), info.Variant) << info.Extension;
    // Compares addresses, so the lookup must return the table's own entry and not a copy; a second
    // entry for the same variant would fail as well.
    EXPECT_EQ(&FlicVariantDetails(info.Variant), &info);
  }
}

}  // namespace
