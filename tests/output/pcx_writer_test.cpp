// PCX files: the run coding of one plane, the header, the red-first planes of
// 24-bit rows, and Pillow reading both depths.
#include "core/layers.h"
#include "output/pcx_writer.h"

#include <gtest/gtest.h>

#include "colour/palette.h"
#include "core/picture_buffer.h"
#include "output/still_writer_test_support.h"

namespace {

// Starts from an empty vector because AppendPcxPlane adds to what the caller passes, so the result
// is the codes of this plane alone.
Bytes Coded(const Bytes& plane) {
  Bytes out;
  AppendPcxPlane(plane, out);
  return out;
}

TEST(PcxPlaneTest, RunsAreCodedThus) {
  struct Case {
    const char* What;
    Bytes Plane;
    Bytes Expected;
  };
  // A run is a count byte, 0xC0 plus the length, then the value. The length has six bits, so 63 is
  // the longest run and 127 equal bytes split into 63, 63 and 1. A single byte below 0xC0 is
  // stored bare; from 0xC0 up it would read as a count, so it needs 0xC1 before it.
  const Case cases[] = {
      {"63 equal bytes: one full run", Bytes(63, 7), {0xFF, 7}},
      {"64 equal bytes: a full run and the byte alone", Bytes(64, 7), {0xFF, 7, 7}},
      {"64 equal high bytes: the last needs a count too", Bytes(64, 0xC0), {0xFF, 0xC0, 0xC1, 0xC0}},
      {"a lone 0xC5", {0xC5}, {0xC1, 0xC5}},
      {"a lone 0xBF stands for itself", {0xBF}, {0xBF}},
      {"a pair", {3, 3}, {0xC2, 3}},
      {"different bytes", {1, 2, 2, 0xD0, 4}, {1, 0xC2, 2, 0xC1, 0xD0, 4}},
      {"127 equal bytes", Bytes(127, 0), {0xFF, 0, 0xFF, 0, 0}},
      {"an empty plane", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Coded(c.Plane), c.Expected);
  }
}

// The corner fields hold the last column and row, so 33 by 17 gives 32 and 16, while the row bytes
// stay at the odd width of 33.
TEST(PcxPlaneTest, HeaderNamesSizePlanesAndRowBytes) {
  const std::array<uint8_t, kPcxHeaderSize> array = PcxHeaderBytes(33, 17, 3);
  const Bytes header(array.begin(), array.end());
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 4), (Bytes{0x0A, 5, 1, 8}));
  EXPECT_EQ(LittleEndian(header, 4, 2), 0u);
  EXPECT_EQ(LittleEndian(header, 6, 2), 0u);
  EXPECT_EQ(LittleEndian(header, 8, 2), 32u);
  EXPECT_EQ(LittleEndian(header, 10, 2), 16u);
  EXPECT_EQ(header[65], 3);
  EXPECT_EQ(LittleEndian(header, 66, 2), 33u);
  // Clears the two bytes checked above, so whatever else follows the corners must be zero,
  // including the high byte of the row bytes.
  Bytes rest(header.begin() + 12, header.end());
  rest[65 - 12] = 0;
  rest[66 - 12] = 0;
  EXPECT_EQ(rest, Bytes(kPcxHeaderSize - 12, 0));
}

class WritePcxTest : public StillWriterTest {
 protected:
  void SetUp() override {
    StillWriterTest::SetUp();
    JobSettings.OutputFormat = OutputFormatCode::Pcx;
    FillDistinctPalette();
  }
};

TEST_F(WritePcxTest, TrueColourRowsStoreRedThenGreenThenBlue) {
  JobSettings.BytesPerPixel = 3;
  JobSettings.PaletteKind = PaletteKindCode::TrueColour;
  // Blue, green, red, alpha of two pixels.
  MakeFrame(2, 1, 4, {0x01, 0x02, 0x03, 0xFF, 0x01, 0x05, 0xC7, 0xFF});
  // Red 3, 0xC7 becomes 3, 0xC1, 0xC7; green 2, 5 stays bare; blue 1, 1 becomes 0xC2, 1. That is
  // seven bytes, with alpha left out.
  WritePcx(frame_, drawn_, 0, CurrentPictureNames());
  const Bytes file = FileBytes(Path("FRAME.PCX"));
  ASSERT_EQ(file.size(), kPcxHeaderSize + 7);
  EXPECT_EQ(Bytes(file.begin() + kPcxHeaderSize, file.end()), (Bytes{3, 0xC1, 0xC7, 2, 5, 0xC2, 1}));
}

TEST_F(WritePcxTest, IndexedFileEndsWithThePalette) {
  JobSettings.BytesPerPixel = 1;
  JobSettings.PaletteKind = PaletteKindCode::OptimalPerPicture;
  MakeFrame(3, 2, 1, {1, 1, 1, 0xC8, 2, 2});
  WritePcx(frame_, drawn_, 0, CurrentPictureNames());
  const Bytes file = FileBytes(Path("FRAME.PCX"));
  // The two rows take six bytes; the 769 are the marker 0x0C and 256 colours of three bytes. A
  // wrong size stops the test before the iterators below could pass the end.
  ASSERT_EQ(file.size(), kPcxHeaderSize + 6 + 769);
  EXPECT_EQ(Bytes(file.begin() + kPcxHeaderSize, file.begin() + kPcxHeaderSize + 6),
            (Bytes{0xC3, 1, 0xC1, 0xC8, 0xC2, 2}));
  EXPECT_EQ(file[kPcxHeaderSize + 6], 0x0C);
  EXPECT_EQ(Bytes(file.end() - 3, file.end()), (Bytes{Palette[255][0], Palette[255][1], Palette[255][2]}));
}

// Runs that would reach into the next plane or row, and odd widths.
TEST_F(WritePcxTest, PillowReadsBothDepths) {
  for (const uint16_t bytes : {uint16_t{1}, uint16_t{3}}) {
    for (const bool noise : {true, false}) {
      SCOPED_TRACE(testing::Message() << bytes << " bytes" << (noise ? ", noise" : ", long runs"));
      JobSettings.BytesPerPixel = bytes;
      JobSettings.PaletteKind = bytes == 1 ? PaletteKindCode::OptimalPerPicture : PaletteKindCode::TrueColour;
      const uint32_t width = 131;
      const uint32_t height = 9;
      // True colour frames hold four bytes per pixel although the file stores three.
      const uint32_t frameBytes = bytes == 1 ? 1 : 4;
      Bytes pixels = NoiseBytes(size_t{width} * height * frameBytes, 11);
      // Each value lasts 70 pixels, past the 63 limit, and is 0xC0 to 0xC2, so even single bytes
      // need a count. The second run covers pixels 70 to 139 and so crosses the first row's end at
      // 131.
      if (!noise)
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(0xC0 + (i / (frameBytes * 70)) % 3);
      MakeFrame(width, height, frameBytes, pixels);
      WritePcx(frame_, drawn_, 0, CurrentPictureNames());
      const PillowPicture picture = ReadWithPillow(Path("FRAME.PCX"));
      EXPECT_EQ(picture.Header, std::string("131 9 ") + (bytes == 1 ? "P" : "RGB"));
      ASSERT_EQ(picture.Rgba.size(), size_t{width} * height * 4);
      // Counting the mismatches gives one failure per picture instead of one per pixel.
      size_t wrong = 0;
      for (size_t pixel = 0; pixel < size_t{width} * height; ++pixel) {
        const uint8_t* source = pixels.data() + pixel * frameBytes;
        const std::array<uint8_t, 3> want =
            bytes == 1 ? Palette[source[0]] : std::array<uint8_t, 3>{source[2], source[1], source[0]};
        const uint8_t* read = picture.Rgba.data() + pixel * 4;
        if (read[0] != want[0] || read[1] != want[1] || read[2] != want[2]) ++wrong;
      }
      EXPECT_EQ(wrong, 0u);
    }
  }
}

}  // namespace
