// Frames too wide for a run chunk: a BYTE_RUN or PIXEL_RUN row of 32764 units
// (near the widest picture, 32767, and a multiple of 4 as ffmpeg's COPY rows
// are) needs 258 literal packets, more than its count byte holds, so the
// picture goes out as COPY (whose size field is 32-bit). Read back by the
// program's own flic reader and by ffmpeg.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/flic_frame_cache.h"
#include "input/flic_reader.h"
#include "output/flic/flic_decoders_support.h"
#include "output/flic/flic_writer_test_support.h"
#include "support/run_program.h"

namespace {

constexpr uint32_t kWidth = 32764;
constexpr uint32_t kHeight = 2;

struct WideCase {
  const char* Label;
  uint32_t BytesPerPixel;
  bool Flx;
  const char* ChunkTypes;    // of frame 1, frame 2 and the ring frame
  const char* FfmpegFormat;  // pixel format of ffmpeg's raw output
  bool FfmpegDeltas;         // ffmpeg reads this variant's deltas (not FLX's)
};

// Each frame as the program's own reader gives it: the rows in the file's pixel size.
std::vector<std::string> ReadBackEveryFrame(const std::string& path, size_t frames) {
  std::vector<std::string> pictures;
  StartInputBuffer();
  FlicFrameCache cache;
  InputColours palette{};
  for (uint32_t frame = 0; frame < frames; ++frame) {
    PictureBuffer buffer;
    EXPECT_TRUE(OpenInputFile(path));
    ReadFlicFrame("WIDE", frame, buffer, cache, palette);
    CloseInputFile();
    std::string rows;
    for (uint32_t y = 0; y < buffer.RowCount; ++y)
      rows.append(reinterpret_cast<const char*>(buffer.Rows[y]), buffer.BytesPerRow);
    pictures.push_back(rows);
    FreePicture(buffer);
  }
  ForgetFlicFrame(cache);
  ReleaseInputBuffer();
  return pictures;
}

std::string Bytes(const TestFrame& frame) { return std::string(frame.Bytes.begin(), frame.Bytes.end()); }

std::string Rgb(const TestFrame& frame) {
  std::string rgb;
  for (uint8_t index : frame.Bytes)
    for (int c = 0; c < 3; ++c) rgb += static_cast<char>(Palette[index][c]);
  return rgb;
}

TEST(WideFrameTest, RowsPastTheRunPacketLimitAreStoredRaw) {
  const WideCase cases[] = {
      {"FLC", 1, false, "4 16|16|16", "pal8", true},
      {"FLX", 2, true, "16|7|7", "rgb555le", false},
      {"FLH", 2, false, "16|27|27", "rgb555le", true},
      {"FLT", 3, false, "16|27|27", "bgr24", true},
  };
  JobSettings.Quiet = true;
  SetSixBitSafePalette();
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TempDir directory;
    FlicRun run;
    run.Width = kWidth;
    run.Height = kHeight;
    run.BytesPerPixel = c.BytesPerPixel;
    run.Flx = c.Flx;
    run.Frames = {NoiseFrame(kWidth, kHeight, c.BytesPerPixel, 1), NoiseFrame(kWidth, kHeight, c.BytesPerPixel, 2)};
    const FlicOutcome outcome = RunFlicWriter(run, directory.Path());
    ASSERT_EQ(outcome.LayoutError, "");
    EXPECT_EQ(ChunkTypesOf(outcome.File), c.ChunkTypes);
    EXPECT_NE(outcome.Console.find("Warning: This frame will be stored uncompressed."), std::string::npos);

    // Frame 1, frame 2, and the ring frame showing frame 1 again.
    const std::vector<TestFrame> shown = {run.Frames[0], run.Frames[1], run.Frames[0]};
    const std::vector<std::string> ours = ReadBackEveryFrame(outcome.Path, shown.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(ours[i] == Bytes(shown[i])) << "frame " << i;

    const uint32_t pixels = kWidth * kHeight;
    const DecodedFlic ffmpeg = DecodeWithFfmpeg(outcome.Path, c.FfmpegFormat, pixels, directory.Path());
    ASSERT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Error;
    const size_t frameBytes = size_t{pixels} * (c.BytesPerPixel == 1 ? 3 : c.BytesPerPixel);
    ASSERT_EQ(ffmpeg.Pixels.size(), frameBytes * shown.size());
    for (size_t i = 0; i < (c.FfmpegDeltas ? shown.size() : 1); ++i) {
      const std::string expected = c.BytesPerPixel == 1 ? Rgb(shown[i]) : Bytes(shown[i]);
      EXPECT_TRUE(ffmpeg.Pixels.substr(i * frameBytes, frameBytes) == expected) << "frame " << i;
    }
  }
}

}  // namespace
