// VAN animations: the video mode of each size, and files decoded here from
// their layout: header, 6-bit palette and raw frames.
#include "output/van_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "colour/palette.h"
#include "core/picture_buffer.h"
#include "output/still_writer_test_support.h"

namespace {

TEST(VanModeTest, SizesTakeTheirModes) {
  struct Case {
    uint32_t Width, Height;
    std::optional<uint16_t> Mode;
  };
  // The smallest mode that holds both dimensions wins, except that 0x100 is taken for exactly 640
  // x 400: 640 x 350 would fit in it and still gets 0x101. One pixel too many in either direction
  // moves on, as 1024 x 769 does to 0x107.
  const Case cases[] = {
      {320, 200, 0x13},   {300, 180, 0x13},    {1, 1, 0x13},        {640, 400, 0x100},   {640, 480, 0x101},
      {640, 350, 0x101},  {321, 200, 0x101},   {800, 600, 0x102},   {700, 500, 0x102},   {1024, 768, 0x105},
      {1280, 1024, 0x107}, {1100, 800, 0x107}, {1024, 769, 0x107},  {1281, 100, std::nullopt},
      {100, 1025, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    EXPECT_EQ(VanVideoMode(c.Width, c.Height), c.Mode);
  }
}

class WriteVanTest : public StillWriterTest {
 protected:
  // The job settings and the palette are shared state that WriteVan reads, so the base SetUp runs
  // first and the VAN values are laid over it.
  void SetUp() override {
    StillWriterTest::SetUp();
    JobSettings.OutputFormat = OutputFormatCode::Van;
    JobSettings.BytesPerPixel = 1;
    // The extension asked for does not survive: the tests find the output as CLIP.VAN, in upper
    // case.
    JobSettings.OutputName = "clip.flc";
    FillDistinctPalette();
    // A known entry whose components lose low bits when cut to 6 bits: 255 >> 2 = 63, 128 >> 2 =
    // 32 and 3 >> 2 = 0.
    Palette[5] = {255, 128, 3};
  }

  // Frame i holds noise from seed i.
  void WriteFrames(uint32_t width, uint32_t height, uint16_t count) {
    JobSettings.OutputWidth = static_cast<int16_t>(width);
    JobSettings.OutputHeight = static_cast<int16_t>(height);
    JobSettings.OutputFrameCount = count;
    WriteVan([width, height](uint32_t index, PictureBuffer& frame) {
      AllocPicture(frame, width, height);
      const Bytes pixels = NoiseBytes(size_t{width} * height, index);
      for (uint32_t y = 0; y < height; ++y) std::copy_n(pixels.begin() + y * width, width, frame.Rows[y]);
    });
  }
};

TEST_F(WriteVanTest, FileHoldsHeaderSixBitPaletteAndEveryFrame) {
  WriteFrames(33, 7, 3);
  const Bytes file = FileBytes(Path("CLIP.VAN"));
  ASSERT_EQ(file.size(), 1024u + 3u * 33u * 7u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{'V', 'A', 'N', 'I', 'M', 'P', 'C', 0}));
  // Eight little-endian longs fill bytes 8 to 39. With 33 x 7 pixels a frame takes 231 bytes, and
  // 1024 is also where the first frame starts: 256 bytes of header plus 256 * 3 of palette.
  const uint32_t expectedHeader[] = {33 * 7, 1024, 33 * 7, 256, 33, 7, 1, 0x13};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(LittleEndian(file, 8 + 4 * i, 4), expectedHeader[i]) << "field " << i;
  EXPECT_EQ(Bytes(file.begin() + 40, file.begin() + 256), Bytes(216, 0));
  for (size_t i = 0; i < 256; ++i)
    for (size_t c = 0; c < 3; ++c) ASSERT_EQ(file[256 + i * 3 + c], Palette[i][c] >> 2) << "entry " << i;
  EXPECT_EQ(Bytes(file.begin() + 256 + 15, file.begin() + 256 + 18), (Bytes{63, 32, 0}));
  for (uint32_t frame = 0; frame < 3; ++frame) {
    // Frames follow each other without any gap or frame header, so frame 2 starts at 1024 + 2 *
    // 231 = 1486.
    const auto start = file.begin() + 1024 + frame * 33 * 7;
    EXPECT_EQ(Bytes(start, start + 33 * 7), NoiseBytes(33 * 7, frame)) << "frame " << frame;
  }
}

TEST_F(WriteVanTest, OneFrameIsHeaderPaletteAndPixels) {
  WriteFrames(640, 350, 1);
  const Bytes file = FileBytes(Path("CLIP.VAN"));
  ASSERT_EQ(file.size(), 1024u + 640u * 350u);
  EXPECT_EQ(LittleEndian(file, 36, 4), 0x101u);
}

TEST_F(WriteVanTest, SizeAbove1280By1024IsRefused) {
  // The exit happens in a child process, but both processes use the same directory, so a file
  // created before the refusal would still be found below.
  EXPECT_EXIT(WriteFrames(1281, 100, 1), testing::ExitedWithCode(1),
              testing::HasSubstr("ERROR: Invalid VAN resolution: 1281,100."));
  EXPECT_FALSE(std::filesystem::exists(Path("CLIP.VAN")));
}

}  // namespace
