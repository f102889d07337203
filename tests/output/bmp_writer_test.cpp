// BMP and DIB files: sizes with rows padded to a multiple of 4 bytes, the
// bottom-up row order, and Pillow reading every depth.
#include "core/layers.h"
#include "output/bmp_writer.h"

#include <gtest/gtest.h>

#include "colour/palette.h"
#include "core/picture_buffer.h"
#include "output/still_writer_test_support.h"

namespace {

// Each expected value builds on the one before. For 5 x 2 at 8 bits, a row of 5 bytes is stored as
// 8, the image takes 2 * 8 = 16, the pixels start at 54 + 256 * 4 = 1078, and the file ends at
// 1094. At 16 and 24 bits there is no colour table, so the offset stays 54.
TEST(BmpLayoutTest, HeadersGiveRowPaddingImageAndFileSize) {
  struct Case {
    uint32_t Width, Height, Bits;
    uint32_t StoredRow, ImageSize, FileSize, DataOffset;
  };
  const Case cases[] = {
      {1, 5, 24, 4, 20, 74, 54},          // 3 bytes of pixels and 1 of padding
      {6, 3, 8, 8, 24, 1102, 1078},       // 2 bytes of padding
      {320, 200, 8, 320, 64000, 65078, 1078},
      {5, 2, 8, 8, 16, 1094, 1078},
      {7, 5, 24, 24, 120, 174, 54},
      {3, 1, 16, 8, 8, 62, 54},
      {4, 1, 24, 12, 12, 66, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " at " << c.Bits << " bits");
    EXPECT_EQ(BmpStoredRowBytes(c.Width, c.Bits), c.StoredRow);
    const std::array<uint8_t, kBmpHeadersSize> array = BmpHeaderBytes(c.Width, c.Height, c.Bits);
    const Bytes header(array.begin(), array.end());
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    EXPECT_EQ(LittleEndian(header, 2, 4), c.FileSize);
    // The reserved bytes must be zero.
    EXPECT_EQ(LittleEndian(header, 6, 4), 0u);
    EXPECT_EQ(LittleEndian(header, 10, 4), c.DataOffset);
    // The size of the info header, which with the 14 bytes of the file header makes 54.
    EXPECT_EQ(LittleEndian(header, 14, 4), 40u);
    EXPECT_EQ(LittleEndian(header, 18, 4), c.Width);
    // A positive height tells readers that the bottom row comes first; a negative one would turn
    // the picture over.
    EXPECT_EQ(LittleEndian(header, 22, 4), c.Height);
    EXPECT_EQ(LittleEndian(header, 26, 2), 1u);
    EXPECT_EQ(LittleEndian(header, 28, 2), c.Bits);
    // Zero means uncompressed rows.
    EXPECT_EQ(LittleEndian(header, 30, 4), 0u);
    EXPECT_EQ(LittleEndian(header, 34, 4), c.ImageSize);
    // The last 16 bytes hold the resolution and the colour counts. A zero count of colours stands
    // for the full 256 at 8 bits, which is why the table is always 1024 bytes.
    EXPECT_EQ(Bytes(header.begin() + 38, header.end()), Bytes(16, 0));
  }
}

TEST(BmpLayoutTest, RowsStorePixelsThenZeroPadding) {
  // Two pixels in blue, green, red, alpha order. Their alphas differ, yet no expected row holds
  // one.
  const Bytes bgra{0x10, 0x20, 0x30, 0xFF, 0xF8, 0x08, 0x80, 0x00};
  Bytes out;
  AppendBmpRow(bgra.data(), 1, 24, out);
  EXPECT_EQ(out, (Bytes{0x10, 0x20, 0x30, 0}));
  // Rows are appended, so the buffer has to be emptied between the checks.
  out.clear();
  AppendBmpRow(bgra.data(), 2, 16, out);
  // 5 bits each of red, green, blue, red highest.
  const uint16_t first = (0x30 >> 3) << 10 | (0x20 >> 3) << 5 | (0x10 >> 3);
  // Here 16 << 10 | 1 << 5 | 31 is 0x403F, stored low byte first as 3F 40. Two such pixels fill 4
  // bytes and need no padding.
  const uint16_t second = (0x80 >> 3) << 10 | (0x08 >> 3) << 5 | (0xF8 >> 3);
  EXPECT_EQ(out, (Bytes{uint8_t(first), uint8_t(first >> 8), uint8_t(second), uint8_t(second >> 8)}));
  out.clear();
  const Bytes indices{9, 8, 7, 6, 5, 4};
  AppendBmpRow(indices.data(), 6, 8, out);
  EXPECT_EQ(out, (Bytes{9, 8, 7, 6, 5, 4, 0, 0}));
}

class WriteBmpTest : public StillWriterTest {
 protected:
  void SetUp() override {
    // The base goes first so that nothing it sets can replace the format and palette chosen below.
    StillWriterTest::SetUp();
    JobSettings.OutputFormat = OutputFormatCode::Bmp;
    FillDistinctPalette();
  }
};

TEST_F(WriteBmpTest, FileHoldsColourTableAndRowsFromTheBottom) {
  JobSettings.BytesPerPixel = 1;
  JobSettings.PaletteKind = PaletteKindCode::OptimalPerPicture;
  MakeFrame(3, 2, 1, {1, 2, 3, 4, 5, 6});
  WriteBmp(frame_, drawn_, 0, CurrentPictureNames());
  const Bytes file = FileBytes(Path("FRAME.BMP"));
  ASSERT_EQ(file.size(), 54u + 1024u + 8u);
  // Table entries are stored blue, green, red, zero, the reverse of the order in Palette.
  EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 58), (Bytes{Palette[0][2], Palette[0][1], Palette[0][0], 0}));
  EXPECT_EQ(Bytes(file.begin() + 54 + 1020, file.begin() + 1078),
            (Bytes{Palette[255][2], Palette[255][1], Palette[255][0], 0}));
  EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
}

// Widths whose rows need 0, 1, 2 and 3 bytes of padding, at each depth, with
// a drawn rectangle that leaves zero pixels on every side.
TEST_F(WriteBmpTest, PillowReadsEveryDepthAndWidth) {
  struct Case {
    uint16_t Bytes;
    const char* Mode;
  };
  for (const Case depth : {Case{1, "P"}, Case{2, "RGB"}, Case{3, "RGB"}}) {
    for (const uint32_t width : {1u, 2u, 3u, 4u}) {
      {
        // Even widths go out as DIB and odd ones as BMP, so both extensions are covered at each
        // depth.
        const bool dib = width % 2 == 0;
        SCOPED_TRACE(testing::Message() << depth.Bytes << " bytes, width " << width << (dib ? ", DIB" : ", BMP"));
        JobSettings.OutputFormat = dib ? OutputFormatCode::Dib : OutputFormatCode::Bmp;
        JobSettings.BytesPerPixel = depth.Bytes;
        JobSettings.PaletteKind = depth.Bytes == 1 ? PaletteKindCode::OptimalPerPicture : PaletteKindCode::TrueColour;
        const uint32_t height = 4;
        // Only 8-bit output starts from palette indices; 16 and 24 bits are both made from 4-byte
        // pixels.
        const uint32_t frameBytes = depth.Bytes == 1 ? 1 : 4;
        const Bytes pixels = NoiseBytes(size_t{width} * height * frameBytes, width);
        MakeFrame(width, height, frameBytes, pixels);
        // Both edges are inclusive. Width 4 gives columns 1 to 2 and width 1 gives column 0 alone,
        // always in rows 1 to 2 of 4.
        drawn_ = {width > 2 ? 1 : 0, 1, static_cast<int32_t>(width) - (width > 3 ? 2 : 1), 2};
        WriteBmp(frame_, drawn_, 0, CurrentPictureNames());
        const std::filesystem::path path = Path(dib ? "FRAME.DIB" : "FRAME.BMP");
        const PillowPicture picture = ReadWithPillow(path);
        EXPECT_EQ(picture.Header, std::to_string(width) + " 4 " + depth.Mode);
        // Stops here on a short picture, since the loops below index into it unchecked.
        ASSERT_EQ(picture.Rgba.size(), size_t{width} * height * 4);
        size_t wrong = 0;
        for (uint32_t y = 0; y < height; ++y) {
          for (uint32_t x = 0; x < width; ++x) {
            const bool inside = int32_t(x) >= drawn_.Left && int32_t(x) <= drawn_.Right && int32_t(y) >= drawn_.Top &&
                                int32_t(y) <= drawn_.Bottom;
            std::array<uint8_t, 3> want{0, 0, 0};
            const uint8_t* source = pixels.data() + (size_t{y} * width + x) * frameBytes;
            // Outside the rectangle an 8-bit pixel is index 0, so it shows the first palette
            // colour, which need not be black.
            if (depth.Bytes == 1) want = Palette[inside ? source[0] : 0];
            else if (inside) want = {source[2], source[1], source[0]};
            const uint8_t* read = picture.Rgba.data() + (size_t{y} * width + x) * 4;
            const int shift = depth.Bytes == 2 ? 3 : 0;  // 16 bits keep 5 bits of each channel
            for (int channel = 0; channel < 3; ++channel)
              if (read[channel] >> shift != want[channel] >> shift) ++wrong;
          }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(std::filesystem::file_size(path),
                  54u + (depth.Bytes == 1 ? 1024u : 0u) + BmpStoredRowBytes(width, 8u * depth.Bytes) * height);
      }
    }
  }
}

}  // namespace
