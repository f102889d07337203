// Greyscale TIFF: the 10-entry directory, the pixels at offset 134, Pillow
// reading the grey of every pixel, and libtiff and ImageMagick reading the
// files without a warning.
#include "core/layers.h"
#include "output/tiff_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/grey_weights.h"
#include "core/picture_buffer.h"
#include "output/still_writer_test_support.h"

namespace {

// Checks a greyscale TIFF writer at three levels: the header bytes alone, the whole file against
// greys worked out here, and the file as other programs read it. The header test needs no fixture,
// since it calls TiffHeaderBytes directly. The other tests share a fixture that sets the job to
// one-byte TIFF output and builds the grey table; each then makes a frame, calls WriteTiff and
// reads FRAME.TIF back.
TEST(TiffLayoutTest, DirectoryHoldsTenEntriesInTagOrder) {
  const std::array<uint8_t, kTiffPixelOffset> array = TiffHeaderBytes(0x0140, 0x00C8);
  const Bytes header(array.begin(), array.end());
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 8), (Bytes{0x49, 0x49, 42, 0, 8, 0, 0, 0}));
  EXPECT_EQ(LittleEndian(header, 8, 2), 10u);
  struct Entry {
    uint32_t Tag, Type, Value;
  };
  // One strip holds the whole picture: it starts at 134, has all 200 rows, and takes 320 * 200 =
  // 64000 bytes at one byte a pixel.
  const Entry expected[] = {{254, 3, 0}, {256, 3, 320}, {257, 3, 200}, {258, 3, 8},    {259, 3, 1},
                            {262, 3, 1}, {273, 4, 134}, {277, 3, 1},   {278, 4, 200}, {279, 4, 64000}};
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i);
    // Entries are 12 bytes each after the two-byte count at 8. The tenth starts at 10 + 108 = 118
    // and ends at 130, where the four-byte link precedes the pixels at 134.
    const size_t at = 10 + 12 * i;
    EXPECT_EQ(LittleEndian(header, at, 2), expected[i].Tag);
    EXPECT_EQ(LittleEndian(header, at + 2, 2), expected[i].Type);
    EXPECT_EQ(LittleEndian(header, at + 4, 4), 1u);
    // Type 3 values fill only two of these four bytes, so reading all four also checks that the
    // rest are zero.
    EXPECT_EQ(LittleEndian(header, at + 8, 4), expected[i].Value);
  }
  EXPECT_EQ(LittleEndian(header, 130, 4), 0u);  // no next directory
}

class WriteTiffTest : public StillWriterTest {
 protected:
  void SetUp() override {
    StillWriterTest::SetUp();
    JobSettings.OutputFormat = OutputFormatCode::Tiff;
    JobSettings.BytesPerPixel = 1;
    JobSettings.PaletteKind = PaletteKindCode::TrueColour;
    BuildGreyWeights();
  }
};

TEST_F(WriteTiffTest, PixelsAreTheGreyWeightSumsFromOffset134) {
  const uint32_t width = 37;
  const uint32_t height = 11;
  Bytes pixels = NoiseBytes(size_t{width} * height * 4, 8);
  std::fill_n(pixels.begin(), 4, 255);  // white: the largest grey, 76 + 150 + 28
  MakeFrame(width, height, 4, pixels);
  drawn_ = {3, 3, 4, 4};  // the whole frame is written all the same
  WriteTiff(frame_, drawn_, 0, CurrentPictureNames());

  Bytes grey(size_t{width} * height);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint8_t* pixel = pixels.data() + i * 4;  // blue, green, red, alpha
    grey[i] = static_cast<uint8_t>(GreyWeights[pixel[2]][0] + GreyWeights[pixel[1]][1] + GreyWeights[pixel[0]][2]);
  }
  // The expected greys come from GreyWeights itself, so this fixed number is what would expose a
  // wrong table.
  EXPECT_EQ(grey[0], 254);
  const Bytes file = FileBytes(Path("FRAME.TIF"));
  // 134 + 37 * 11 = 541 bytes. This must stop the test on failure, because the next line steps an
  // iterator 134 bytes into the file.
  ASSERT_EQ(file.size(), kTiffPixelOffset + grey.size());
  EXPECT_EQ(Bytes(file.begin() + kTiffPixelOffset, file.end()), grey);

  const PillowPicture picture = ReadWithPillow(Path("FRAME.TIF"));
  EXPECT_EQ(picture.Header, "37 11 L");
  ASSERT_EQ(picture.Rgba.size(), grey.size() * 4);
  size_t wrong = 0;
  // Mismatches are counted so that a bad picture gives one failure, not up to 407 * 3 = 1221.
  for (size_t i = 0; i < grey.size(); ++i)
    for (size_t channel = 0; channel < 3; ++channel)
      if (picture.Rgba[i * 4 + channel] != grey[i]) ++wrong;
  EXPECT_EQ(wrong, 0u);
}

// Both readers complain on standard error about a directory that is not
// baseline TIFF (missing strip byte counts above all). The large frame's
// byte count needs more than 16 bits.
TEST_F(WriteTiffTest, LibtiffAndImageMagickReadWithoutWarnings) {
  struct Size {
    uint32_t Width, Height;
  };
  // 641 * 479 = 307039 bytes is the case above 65535; 1 by 1 is the smallest picture.
  for (const Size size : {Size{1, 1}, Size{37, 11}, Size{641, 479}}) {
    const std::string geometry = std::to_string(size.Width) + "x" + std::to_string(size.Height);
    SCOPED_TRACE(geometry);
    MakeFrame(size.Width, size.Height, 4, NoiseBytes(size_t{size.Width} * size.Height * 4, size.Width));
    WriteTiff(frame_, drawn_, 0, CurrentPictureNames());

    const ProgramResult libtiff = RunProgram("/usr/bin/tiffinfo", {Path("FRAME.TIF").string()});
    EXPECT_EQ(libtiff.ExitCode, 0);
    EXPECT_EQ(libtiff.Err, "");
    EXPECT_NE(libtiff.Out.find("Image Width: " + std::to_string(size.Width) +
                               " Image Length: " + std::to_string(size.Height)),
              std::string::npos)
        << libtiff.Out;

    const ProgramResult magick =
        RunProgram("/usr/bin/identify", {"-format", "%w %h %[bit-depth]\n", Path("FRAME.TIF").string()});
    EXPECT_EQ(magick.ExitCode, 0);
    EXPECT_EQ(magick.Err, "");
    EXPECT_EQ(magick.Out, std::to_string(size.Width) + " " + std::to_string(size.Height) + " 8\n");
  }
}

}  // namespace
