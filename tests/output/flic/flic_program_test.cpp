// qor's flic output end to end: Targa frames in, every variant out, read back
// by Pillow, ffmpeg and the decoder of flic_file_support.h and compared with
// the pictures that went in; the console transcript of the main job; names,
// speed and ping-pong.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "output/flic/flic_decoders_support.h"
#include "output/flic/flic_file_support.h"
#include "support/run_program.h"

namespace {

// A true-colour picture, 3 bytes a pixel: blue, green, red.
struct Picture {
  uint32_t Width = 0;
  uint32_t Height = 0;
  std::string Bgr;
};

// Uncompressed 24-bit Targa, rows from the top.
std::string TargaOf(const Picture& picture) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(picture.Width & 0xFF);
  bytes[13] = static_cast<char>(picture.Width >> 8);
  bytes[14] = static_cast<char>(picture.Height & 0xFF);
  bytes[15] = static_cast<char>(picture.Height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;
  return bytes + picture.Bgr;
}

// 200 colours whose components are multiples of 4, so that the palette
// keeps them exactly, also in the 6 bits of an FLI.
std::array<uint8_t, 3> ColourOf(uint32_t index) {
  index %= 200;
  return {static_cast<uint8_t>(index * 4 % 256), static_cast<uint8_t>(index * 52 % 256 & 0xFC),
          static_cast<uint8_t>((index * 100 + 8) % 256 & 0xFC)};
}

void Paint(Picture& picture, uint32_t x, uint32_t y, uint32_t colour) {
  const std::array<uint8_t, 3> bgr = ColourOf(colour);
  for (int c = 0; c < 3; ++c) picture.Bgr[(size_t{y} * picture.Width + x) * 3 + c] = static_cast<char>(bgr[c]);
}

// The part of the rectangle inside the picture.
void PaintRandom(Picture& picture, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, std::mt19937& random) {
  for (uint32_t y = y0; y < std::min(y1, picture.Height); ++y)
    for (uint32_t x = x0; x < std::min(x1, picture.Width); ++x) Paint(picture, x, y, random() % 200);
}

// Runs of 3 pixels of one colour, then small changes (the last column among
// them), an unchanged frame, a changed half, a changed whole, a small change.
std::vector<Picture> Sequence(uint32_t width, uint32_t height) {
  std::mt19937 random(width + height);
  Picture picture{width, height, std::string(size_t{width} * height * 3, '\0')};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) Paint(picture, x, y, y / 3 + x / 3 * 5);
  std::vector<Picture> frames{picture};
  PaintRandom(picture, 5, 5, 9, 7, random);
  PaintRandom(picture, width - 1, height / 2, width, height / 2 + 3, random);
  frames.push_back(picture);
  frames.push_back(picture);
  PaintRandom(picture, 0, height / 4, width / 2, height, random);
  frames.push_back(picture);
  PaintRandom(picture, 0, 0, width, height, random);
  frames.push_back(picture);
  PaintRandom(picture, width / 3, 1, width / 3 + 2, 2, random);
  frames.push_back(picture);
  return frames;
}

void WriteFrames(const std::filesystem::path& directory, const std::vector<Picture>& frames) {
  std::filesystem::create_directories(directory);
  for (size_t i = 0; i < frames.size(); ++i)
    WriteFileBytes(directory / ("f" + std::to_string(101 + i).substr(1) + ".tga"), TargaOf(frames[i]));
}

// What each variant stores for the frames: RGB for 8-bit (the palette holds
// the input's colours), 15-bit words, or blue, green, red.
std::string Expected(const std::vector<Picture>& frames, uint32_t bytesPerPixel) {
  std::string out;
  for (const Picture& picture : frames) {
    for (size_t p = 0; p < picture.Bgr.size(); p += 3) {
      const uint8_t b = static_cast<uint8_t>(picture.Bgr[p]);
      const uint8_t g = static_cast<uint8_t>(picture.Bgr[p + 1]);
      const uint8_t r = static_cast<uint8_t>(picture.Bgr[p + 2]);
      if (bytesPerPixel == 1) {
        out += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
      } else if (bytesPerPixel == 2) {
        const uint16_t word = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        out += {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
      } else {
        out += picture.Bgr.substr(p, 3);
      }
    }
  }
  return out;
}

enum class Check { PillowAndFfmpeg, Ffmpeg, OwnDecoder };

struct VariantCase {
  const char* Label;
  uint32_t Width, Height, BytesPerPixel;
  std::vector<std::string> Options;
  const char* FileName;
  Check How;
  const char* FfmpegFormat;
};

TEST(FlicProgramTest, EveryVariantShowsTheInputFrames) {
  const VariantCase cases[] = {
      {"FLI", 320, 200, 1, {}, "ANIM.FLI", Check::PillowAndFfmpeg, "pal8"},
      {"FLC at 320 x 200", 320, 200, 1, {"/FLC"}, "ANIM.FLC", Check::PillowAndFfmpeg, "pal8"},
      {"FLC of odd width over 64 KB", 301, 231, 1, {}, "ANIM.FLC", Check::PillowAndFfmpeg, "pal8"},
      {"FLH over 64 KB", 200, 170, 2, {"/B16"}, "ANIM.FLH", Check::Ffmpeg, "rgb555le"},
      {"FLT of odd width", 37, 9, 3, {"/B24"}, "ANIM.FLT", Check::Ffmpeg, "bgr24"},
      {"FLT over 64 KB", 160, 140, 3, {"/B24"}, "ANIM.FLT", Check::Ffmpeg, "bgr24"},
      {"FLX of odd width", 37, 9, 2, {"/B16", "/FLX"}, "ANIM.FLX", Check::OwnDecoder, ""},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TempDir directory;
    const std::vector<Picture> frames = Sequence(c.Width, c.Height);
    WriteFrames(directory / "frames", frames);
    std::vector<std::string> arguments{"frames/*.tga", "/Q"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::filesystem::path flic = directory / c.FileName;
    ASSERT_TRUE(std::filesystem::exists(flic));

    FlicFileRecord file;
    ASSERT_EQ(ReadFlicFile(ReadFileBytes(flic), file), "");
    std::vector<Picture> withRing = frames;
    withRing.push_back(frames.front());
    const uint32_t pixels = c.Width * c.Height;
    switch (c.How) {
      case Check::PillowAndFfmpeg: {
        const int bits = file.Header.Type == kFlicTypeFli ? 6 : 8;
        const DecodedFlic pillow = DecodeWithPillow(flic, directory.Path());
        ASSERT_EQ(pillow.ExitCode, 0) << pillow.Error;
        EXPECT_TRUE(TopBits(pillow.Pixels, bits) == TopBits(Expected(frames, 1), bits));
        const DecodedFlic ffmpeg = DecodeWithFfmpeg(flic, c.FfmpegFormat, pixels, directory.Path());
        ASSERT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Error;
        withRing.erase(withRing.begin() + static_cast<long>(FramesFfmpegShows(file)), withRing.end());
        const std::string expected = Expected(withRing, 1);
        EXPECT_TRUE(TopBits(ffmpeg.Pixels.substr(0, expected.size()), bits) == TopBits(expected, bits));
        break;
      }
      case Check::Ffmpeg: {
        const DecodedFlic ffmpeg = DecodeWithFfmpeg(flic, c.FfmpegFormat, pixels, directory.Path());
        ASSERT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Error;
        EXPECT_TRUE(ffmpeg.Pixels == Expected(withRing, c.BytesPerPixel));
        break;
      }
      case Check::OwnDecoder: {
        PlayedFlic played;
        ASSERT_EQ(PlayFlic(file, played), "");
        std::string shown;
        for (const TestFrame& picture : played.Pictures) shown.append(picture.Bytes.begin(), picture.Bytes.end());
        EXPECT_TRUE(shown == Expected(withRing, c.BytesPerPixel));
        break;
      }
    }
    const ProgramResult stat = RunProgram(ANIMSTAT_BINARY, {flic.string()});
    EXPECT_EQ(stat.ExitCode, 0);
    EXPECT_NE(stat.Out.find("\n Number of frames: 6\n Image width: " + std::to_string(c.Width) + "\n"),
              std::string::npos)
        << stat.Out;
  }
}

// The main job's console: the palette scan, then one line per frame step
// under "Creating", the warning of a frame stored raw on a line of its own,
// "Created" with the time, and the run's total.
TEST(FlicProgramTest, TranscriptOfTheMainJob) {
  TempDir directory;
  std::vector<Picture> frames = Sequence(16, 4);
  frames.erase(frames.begin() + 1, frames.begin() + 4);  // banded, noise, small change
  WriteFrames(directory / "frames", frames);
  const ProgramResult run = RunProgram(QOR_BINARY, {"frames/*.tga", "/DF"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string expected =
      "QOR (Velmo's .TGA Animator)                              Rel 2.1.0  (04/23/94)\n"
      "Copyright (c) the QOR developers. Provided without warranty.\n"
      "Creating palette...\n"
      " (1 of 3) Reading frames/f01.tga, 100%\n"
      "          Scanning, 100%\n"
      " (2 of 3) Reading frames/f02.tga, 100%\n"
      "          Scanning, 100%\n"
      " (3 of 3) Reading frames/f03.tga, 100%\n"
      "          Scanning, 100%\n"
      "Created palette, time: # seconds.\n"
      "Creating ANIM.FLC...\n"
      " (1 of 3) Reading frames/f01.tga, 100%\n"
      "          Mapping, 100%\n"
      " (2 of 3) Reading frames/f02.tga, 100%\n"
      "          Mapping, 100%\n"
      "Warning: This frame will be stored uncompressed.\n"
      " (3 of 3) Reading frames/f03.tga, 100%\n"
      "          Mapping, 100%\n"
      "Created ANIM.FLC, time: # seconds.\n"
      "Total time: # seconds.\n";
  EXPECT_EQ(MaskElapsed(run.Out), expected);
  EXPECT_EQ(run.Err, "");
  FlicFileRecord file;
  ASSERT_EQ(ReadFlicFile(ReadFileBytes(directory / "ANIM.FLC"), file), "");
  EXPECT_EQ(ChunkTypesOf(file), "4 15|16|7|15");
}

// /O names the file (its extension replaced by the variant's, upper case),
// /S fills the speed, /P plays the pictures forth and back.
TEST(FlicProgramTest, NameSpeedAndPingPong) {
  TempDir directory;
  std::vector<Picture> frames = Sequence(24, 10);
  frames.resize(4);
  frames[2].Bgr[0] = 8;  // frames 2 and 3 differ
  WriteFrames(directory / "frames", frames);
  const ProgramResult run =
      RunProgram(QOR_BINARY, {"frames/*.tga", "/B16", "/FLX", "/Odemo.tga", "/S7", "/P", "/Q"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  const std::filesystem::path flic = directory / "DEMO.FLX";
  ASSERT_TRUE(std::filesystem::exists(flic));
  EXPECT_FALSE(std::filesystem::exists(directory / "demo.tga"));

  FlicFileRecord file;
  ASSERT_EQ(ReadFlicFile(ReadFileBytes(flic), file), "");
  EXPECT_EQ(file.Header.Type, kFlicTypeFlc);
  EXPECT_EQ(file.Header.Depth, 16);
  EXPECT_EQ(file.Header.Speed, 7u);
  EXPECT_EQ(file.Header.Frames, 6);
  PlayedFlic played;
  ASSERT_EQ(PlayFlic(file, played), "");
  std::string shown;
  for (const TestFrame& picture : played.Pictures) shown.append(picture.Bytes.begin(), picture.Bytes.end());
  const std::vector<Picture> order{frames[0], frames[1], frames[2], frames[3], frames[2], frames[1], frames[0]};
  EXPECT_TRUE(shown == Expected(order, 2));
}

}  // namespace
