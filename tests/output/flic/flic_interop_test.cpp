// Flics of every variant, written from frames given to the writer, read back
// by decoders that are not ours: Pillow and ffmpeg (flic_decoders_support.h).
// FLX, whose WORD_DELTA skips ffmpeg counts in pixels instead of bytes, is
// played by the decoder of flic_file_support.h. Every frame is compared with
// the frame the writer was given; animstat must read every header back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "output/flic/flic_decoders_support.h"
#include "output/flic/flic_writer_test_support.h"
#include "support/run_program.h"

namespace {

enum class Check { PillowAndFfmpeg, Ffmpeg, OwnDecoder };

struct InteropCase {
  const char* Label;
  uint32_t Width, Height, BytesPerPixel;
  bool Flc, Flx;
  Check How;
  const char* FfmpegFormat;  // pixel format of ffmpeg's raw output
  bool ShortRuns = false;    // the whole change compresses: no frame is stored raw
};

void Fill(TestFrame& frame, uint32_t bytesPerPixel, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
          std::mt19937& random) {
  for (uint32_t y = y0; y < y1; ++y)
    for (uint32_t x = x0 * bytesPerPixel; x < x1 * bytesPerPixel; ++x) frame.Row(y)[x] = static_cast<uint8_t>(random());
  if (bytesPerPixel == 2)
    for (size_t i = 1; i < frame.Bytes.size(); i += 2) frame.Bytes[i] &= 0x7F;
}

// Random values in runs of 2 to 4 pixels.
TestFrame ShortRunFrame(uint32_t width, uint32_t height, uint32_t b, std::mt19937& random) {
  TestFrame frame(width * b, height);
  uint32_t left = 0;
  uint8_t value = 0;
  for (size_t at = 0; at < frame.Bytes.size(); at += b) {
    if (left == 0) {
      left = 2 + random() % 3;
      value = static_cast<uint8_t>(random() & 0x7F);
    }
    for (uint32_t k = 0; k < b; ++k) frame.Bytes[at + k] = value;
    --left;
  }
  return frame;
}

// Small changes (the last column among them), an unchanged frame, a changed
// half, a changed whole, and small changes again.
std::vector<TestFrame> Sequence(uint32_t width, uint32_t height, uint32_t b, bool shortRuns) {
  std::mt19937 random(width * 31 + height + b);
  std::vector<TestFrame> frames;
  TestFrame frame = BandedFrame(width, height, b, 4);
  frames.push_back(frame);
  Fill(frame, b, 5, 5, 9, 7, random);
  Fill(frame, b, width - 1, height / 2, width, height / 2 + 3, random);
  frames.push_back(frame);
  frames.push_back(frame);
  Fill(frame, b, 0, height / 4, width / 2, height, random);
  frames.push_back(frame);
  frame = shortRuns ? ShortRunFrame(width, height, b, random) : NoiseFrame(width, height, b, 5);
  frames.push_back(frame);
  Fill(frame, b, width / 3, 1, width / 3 + 2, 2, random);
  frames.push_back(frame);
  return frames;
}

// The colours a player shows for 8-bit frames.
std::string PaletteColours(const std::vector<TestFrame>& frames) {
  std::string rgb;
  for (const TestFrame& frame : frames)
    for (uint8_t index : frame.Bytes)
      for (int c = 0; c < 3; ++c) rgb += static_cast<char>(Palette[index][c]);
  return rgb;
}

std::string RawBytes(const std::vector<TestFrame>& frames) {
  std::string raw;
  for (const TestFrame& frame : frames) raw.append(frame.Bytes.begin(), frame.Bytes.end());
  return raw;
}

TEST(FlicInteropTest, IndependentDecodersShowEveryFrame) {
  const InteropCase cases[] = {
      {"FLI", 320, 200, 1, false, false, Check::PillowAndFfmpeg, "pal8"},
      {"FLC at 320 x 200", 320, 200, 1, true, false, Check::PillowAndFfmpeg, "pal8"},
      {"FLC over 64 KB", 300, 230, 1, false, false, Check::PillowAndFfmpeg, "pal8"},
      {"FLC of odd width", 301, 231, 1, false, false, Check::PillowAndFfmpeg, "pal8"},
      {"FLC of odd width, no raw frame", 37, 9, 1, false, false, Check::PillowAndFfmpeg, "pal8", true},
      {"FLH", 200, 170, 2, false, false, Check::Ffmpeg, "rgb555le"},
      {"FLH of odd width", 37, 9, 2, false, false, Check::Ffmpeg, "rgb555le"},
      {"FLT", 160, 140, 3, false, false, Check::Ffmpeg, "bgr24"},
      {"FLT of odd width", 37, 9, 3, false, false, Check::Ffmpeg, "bgr24"},
      {"FLX", 200, 170, 2, false, true, Check::OwnDecoder, ""},
      {"FLX of odd width", 37, 9, 2, false, true, Check::OwnDecoder, ""},
  };
  SetSixBitSafePalette();
  for (const InteropCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TempDir directory;
    FlicRun run;
    run.Width = c.Width;
    run.Height = c.Height;
    run.BytesPerPixel = c.BytesPerPixel;
    run.Flc = c.Flc;
    run.Flx = c.Flx;
    run.Frames = Sequence(c.Width, c.Height, c.BytesPerPixel, c.ShortRuns);
    const FlicOutcome outcome = RunFlicWriter(run, directory.Path());
    ASSERT_EQ(outcome.LayoutError, "");
    const uint32_t pixels = c.Width * c.Height;
    // The ring frame shows frame 1 again.
    std::vector<TestFrame> withRing = run.Frames;
    withRing.push_back(run.Frames.front());

    switch (c.How) {
      case Check::PillowAndFfmpeg: {
        // COLOR_64 holds 6 bits, which each decoder widens its own way.
        const int bits = outcome.File.Header.Type == kFlicTypeFli ? 6 : 8;
        const DecodedFlic pillow = DecodeWithPillow(outcome.Path, directory.Path());
        ASSERT_EQ(pillow.ExitCode, 0) << pillow.Error;
        EXPECT_TRUE(TopBits(pillow.Pixels, bits) == TopBits(PaletteColours(run.Frames), bits));
        const DecodedFlic ffmpeg = DecodeWithFfmpeg(outcome.Path, c.FfmpegFormat, pixels, directory.Path());
        ASSERT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Error;
        ASSERT_EQ(ffmpeg.Pixels.size(), size_t{pixels} * 3 * withRing.size());
        const size_t shown = FramesFfmpegShows(outcome.File);
        EXPECT_EQ(shown < withRing.size(), c.Width % 4 != 0 && !c.ShortRuns);
        withRing.erase(withRing.begin() + static_cast<long>(shown), withRing.end());
        EXPECT_TRUE(TopBits(ffmpeg.Pixels.substr(0, size_t{pixels} * 3 * shown), bits) ==
                    TopBits(PaletteColours(withRing), bits));
        break;
      }
      case Check::Ffmpeg: {
        const DecodedFlic ffmpeg = DecodeWithFfmpeg(outcome.Path, c.FfmpegFormat, pixels, directory.Path());
        ASSERT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Error;
        EXPECT_TRUE(ffmpeg.Pixels == RawBytes(withRing));
        break;
      }
      case Check::OwnDecoder: {
        PlayedFlic played;
        ASSERT_EQ(PlayFlic(outcome.File, played), "");
        EXPECT_TRUE(RawBytes(played.Pictures) == RawBytes(withRing));
        break;
      }
    }

    const ProgramResult stat = RunProgram(ANIMSTAT_BINARY, {outcome.Path});
    EXPECT_EQ(stat.ExitCode, 0);
    const std::string extension = std::filesystem::path(outcome.Path).extension().string().substr(1);
    EXPECT_NE(stat.Out.find(" Flic type: " + extension + "\n Number of frames: 6\n Image width: " +
                            std::to_string(c.Width) + "\n Image height: " + std::to_string(c.Height) +
                            "\n Pixel size: " + std::to_string(c.BytesPerPixel * 8) + " bits\n"),
              std::string::npos)
        << stat.Out;
  }
}

}  // namespace
