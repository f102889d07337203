// GIF files of single frames: the layout around the code stream, and Pillow
// reading every pixel as the palette colour of its index.
#include "core/layers.h"
#include "output/gif_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "colour/palette.h"
#include "core/picture_buffer.h"
#include "output/still_writer_test_support.h"

namespace {

// Each test fills a frame with chosen palette indices, has WriteGif write it as FRAME.GIF, then
// checks the bytes directly or compares Pillow's decoded colours with the shared Palette. SetUp
// puts the job settings into one-byte GIF mode, and the tests then vary only the interlace flag,
// the picture, the drawn rectangle or the memory limit. Loops write to the same path again, so
// each file must be checked before the next WriteGif.
class WriteGifTest : public StillWriterTest {
 protected:
  void SetUp() override {
    // GoogleTest calls only this override, so the base fixture's preparation has to be invoked by
    // hand.
    StillWriterTest::SetUp();
    JobSettings.OutputFormat = OutputFormatCode::Gif;
    JobSettings.BytesPerPixel = 1;
    JobSettings.PaletteKind = PaletteKindCode::OptimalPerPicture;
    FillDistinctPalette();
  }

  // Pillow reads FRAME.GIF as the palette colours of `indices`.
  void ExpectPillowReads(uint32_t width, uint32_t height, const Bytes& indices) {
    const PillowPicture picture = ReadWithPillow(Path("FRAME.GIF"));
    EXPECT_EQ(picture.Header, std::to_string(width) + " " + std::to_string(height) + " P");
    // Stops the helper before the loop could read past a short picture; the calling test itself
    // carries on.
    ASSERT_EQ(picture.Rgba.size(), indices.size() * 4);
    size_t wrong = 0;
    for (size_t pixel = 0; pixel < indices.size(); ++pixel) {
      const std::array<uint8_t, 3>& colour = Palette[indices[pixel]];
      const uint8_t* read = picture.Rgba.data() + pixel * 4;
      // Colours are compared, not indices, so a wrong index shows only where its palette colour
      // differs. Alpha must be 255, as no pixel may be transparent.
      if (read[0] != colour[0] || read[1] != colour[1] || read[2] != colour[2] || read[3] != 255) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
  }
};

TEST_F(WriteGifTest, FileHoldsScreenPaletteImageAndTrailer) {
  for (const bool interlace : {false, true}) {
    SCOPED_TRACE(interlace ? "interlaced" : "sequential");
    JobSettings.InterlaceGif = interlace;
    MakeFrame(3, 2, 1, {1, 2, 3, 4, 5, 6});
    WriteGif(frame_, drawn_, 0, CurrentPictureNames());
    const Bytes file = FileBytes(Path("FRAME.GIF"));
    // 13 header bytes, 256 * 3 palette bytes, 10 of image descriptor, then code size, terminator
    // and trailer; strictly more leaves room for code data.
    ASSERT_GT(file.size(), 13u + 768u + 10u + 3u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 13), (Bytes{'G', 'I', 'F', '8', '7', 'a', 3, 0, 2, 0, 0xD7, 0, 0}));
    EXPECT_EQ(Bytes(file.begin() + 13, file.begin() + 16), (Bytes{Palette[0][0], Palette[0][1], Palette[0][2]}));
    // Entry 255 starts 255 * 3 = 765 bytes into the palette.
    EXPECT_EQ(Bytes(file.begin() + 13 + 765, file.begin() + 13 + 768),
              (Bytes{Palette[255][0], Palette[255][1], Palette[255][2]}));
    const Bytes descriptor(file.begin() + 781, file.begin() + 792);
    // Bit 0x40 marks interlacing, so 0x07 becomes 0x47; the last byte, 8, is the minimum code
    // size.
    EXPECT_EQ(descriptor, (Bytes{0x2C, 0, 0, 0, 0, 3, 0, 2, 0, static_cast<uint8_t>(interlace ? 0x47 : 0x07), 8}));
    EXPECT_EQ(file[file.size() - 2], 0);  // the terminator
    EXPECT_EQ(file.back(), 0x3B);
    ExpectPillowReads(3, 2, {1, 2, 3, 4, 5, 6});
  }
}

TEST_F(WriteGifTest, PillowReadsOneColourNoiseAndInterlacedPictures) {
  struct Case {
    const char* What;
    uint32_t Width, Height;
    bool Noise, Interlace;
  };
  // With 3 rows the interlace passes hold row 0, nothing, row 2 and row 1, so an empty pass must
  // be skipped.
  const Case cases[] = {
      {"one colour", 200, 150, false, false},
      {"noise that fills the code table many times", 320, 200, true, false},
      {"interlaced noise", 97, 61, true, true},
      {"interlaced, fewer rows than a pass step", 13, 3, true, true},
      {"one pixel", 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const size_t count = size_t{c.Width} * c.Height;
    const Bytes indices = c.Noise ? NoiseBytes(count, c.Width) : Bytes(count, 77);
    JobSettings.InterlaceGif = c.Interlace;
    MakeFrame(c.Width, c.Height, 1, indices);
    WriteGif(frame_, drawn_, 0, CurrentPictureNames());
    ExpectPillowReads(c.Width, c.Height, indices);
  }
}

// Outside the drawn rectangle the pixels are index 0, in every pass of an
// interlaced picture by the row's own number.
TEST_F(WriteGifTest, PixelsOutsideTheDrawnRectangleAreIndexZero) {
  for (const bool interlace : {false, true}) {
    SCOPED_TRACE(interlace ? "interlaced" : "sequential");
    JobSettings.InterlaceGif = interlace;
    const Bytes indices = NoiseBytes(40 * 21, 3);
    MakeFrame(40, 21, 1, indices);
    // Both corners are inclusive: columns 5 to 30 and rows 3 to 17, 26 x 15 pixels.
    drawn_ = {5, 3, 30, 17};
    WriteGif(frame_, drawn_, 0, CurrentPictureNames());
    Bytes expected(indices.size(), 0);
    for (uint32_t y = 3; y <= 17; ++y)
      for (uint32_t x = 5; x <= 30; ++x) expected[y * 40 + x] = indices[y * 40 + x];
    ExpectPillowReads(40, 21, expected);
  }
}

TEST_F(WriteGifTest, TooLittleMemoryForTheCodeTableEndsTheRun) {
  MakeFrame(3, 2, 1, {1, 2, 3, 4, 5, 6});
  SetAvailableMemoryForTest(25019);
  // The exit happens in a child process, so the limit stays set in this one until it is reset
  // below.
  EXPECT_EXIT(WriteGif(frame_, drawn_, 0, CurrentPictureNames()), testing::ExitedWithCode(1),
              testing::HasSubstr("ERROR: Not enough memory for codetable."));
  SetAvailableMemoryForTest(std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(Path("FRAME.GIF")));
}

}  // namespace
