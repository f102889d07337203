// Video clips read frame by frame through the reader, against ffmpeg's own
// decoding of the same clips.
#include "input/video_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/console_messages.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "input/video_clips.h"
#include "platform/console.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 64;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;
constexpr uint32_t kFrames = 50;  // 2 seconds at 25 frames a second

class VideoReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    JobSettings.Quiet = true;
    StartInputBuffer();
  }
  void TearDown() override {
    ForgetVideoDecoder(cache_);
    if (buffer_.Rows != nullptr) FreePicture(buffer_);
    ReleaseInputBuffer();
  }

  // Frame `frame` (0-based) of the clip as RGBA, read as the loader does:
  // with the clip open as the input file.
  std::string FrameRgba(const fs::path& clip, uint32_t frame) {
    EXPECT_TRUE(OpenInputFile(clip.string()));
    read_ = ReadVideoFrame(clip.filename().string(), frame, buffer_, cache_);
    CloseInputFile();
    const std::string rgba = PictureRgba(buffer_, read_.Layout);
    FreePicture(buffer_);
    return rgba;
  }

  TempDir dir_;
  PictureBuffer buffer_;
  PictureRead read_;
  VideoCache cache_;
};

struct ClipCase {
  const char* Name;
  const char* File;
  std::vector<std::string> Encoding;  // ffmpeg's output arguments
  int Tolerance;                      // 0 for lossless codecs
  std::string Source = kTestPattern;
};

// Every container the clip extensions stand for, lossless codecs exactly
// and lossy ones within 2 of ffmpeg's decoding; 4-byte pixels of the coded
// size, with the clip's alpha where it has one.
TEST_F(VideoReaderTest, EveryFrameMatchesFfmpegsDecoding) {
  const ClipCase cases[] = {
      {"ffv1 bgr0 in Matroska", "CLIP.MKV", {"-c:v", "ffv1", "-pix_fmt", "bgr0"}, 0},
      {"PNG in QuickTime", "CLIP.MOV", {"-c:v", "png"}, 0},
      {"H.264 yuv420p in MP4", "CLIP.MP4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, 2},
      // BT.709 and BT.601 differ by up to 28 here: the tag must be followed.
      {"H.264 tagged BT.709",
       "HD.MP4",
       {"-vf", "scale=out_color_matrix=bt709", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-colorspace", "bt709"},
       2},
      {"animated PNG", "CLIP.APNG", {"-f", "apng"}, 0},
      {"VP8 in WebM", "CLIP.WEBM", {"-c:v", "libvpx", "-deadline", "realtime"}, 2},
      {"YUV4MPEG", "CLIP.Y4M", {}, 2},
      {"MPEG-1 in a program stream", "CLIP.MPG", {}, 2},
      {"MPEG-2 elementary stream", "CLIP.MPEG", {"-c:v", "mpeg2video", "-f", "mpeg2video"}, 2},
      {"Theora in Ogg", "CLIP.OGV", {}, 2},
      {"FLV1 in FLV", "CLIP.FLV", {}, 2},
      {"MPEG-4 in AVI", "CLIP.AVI", {}, 2},
      {"H.264 in M4V", "CLIP.M4V", {"-c:v", "libx264"}, 2},
      {"Motion JPEG (full range) in AVI", "FULL.AVI", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}, 2},
      {"ffv1 grey in Matroska", "GREY.MKV", {"-c:v", "ffv1", "-pix_fmt", "gray"}, 0},
      {"PNG with alpha", "ALPHA.MOV", {"-c:v", "png"}, 0,
       kTestPattern + ",format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*2+Y'"},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path clip = dir_ / c.File;
    MakeClip(clip, c.Encoding, c.Source);
    const std::string expected = FfmpegFramesRgba(clip);
    ASSERT_EQ(expected.size(), kFrames * kFrameBytes);

    const VideoFacts facts = VideoFactsOf(clip.string(), c.File, cache_);
    EXPECT_EQ(facts.FrameCount, kFrames);
    EXPECT_EQ(facts.Width, kWidth);
    EXPECT_EQ(facts.Height, kHeight);
    const bool alpha = std::string(c.File) == "ALPHA.MOV";
    int worst = 0;
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
      worst = std::max(worst, LargestDifference(FrameRgba(clip, frame), FrameOf(expected, frame, kFrameBytes)));
      EXPECT_EQ(read_.MayBeTransparent, alpha) << "frame " << frame;
    }
    EXPECT_LE(worst, c.Tolerance);
    EXPECT_EQ(read_.Layout, kLayoutBgra);
    EXPECT_EQ(read_.Width, kWidth);
    EXPECT_EQ(read_.Height, kHeight);
    ForgetVideoDecoder(cache_);
  }
}

struct OrderCase {
  const char* Name;
  const char* File;
  std::vector<std::string> Encoding;
  bool Seeks;  // frames carry time stamps, so the reader seeks to keyframes
};

// Frames asked in order are decoded once each, also on a second pass; frames
// asked backwards or far ahead are reached from the keyframe before them
// (every 10th frame here), or from the start where the clip has no time
// stamps, and are the same frames as in order.
TEST_F(VideoReaderTest, FramesOutOfOrderAreTheFramesInOrder) {
  const std::vector<std::string> shortGroups = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "10", "-bf", "3"};
  const OrderCase cases[] = {
      {"MP4 (seeks by decoding time)", "CLIP.MP4", shortGroups, true},
      {"Matroska (seeks by presentation time)", "CLIP.MKV", shortGroups, true},
      {"MPEG-2 elementary stream, no time stamps", "CLIP.MPEG", {"-c:v", "mpeg2video", "-g", "10", "-f", "mpeg2video"},
       false},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path clip = dir_ / c.File;
    MakeClip(clip, c.Encoding);
    std::vector<std::string> inOrder;
    for (int pass = 0; pass < 2; ++pass) {
      const uint64_t before = VideoFramesDecoded(cache_);
      for (uint32_t frame = 0; frame < kFrames; ++frame) {
        const std::string rgba = FrameRgba(clip, frame);
        if (pass == 0) {
          inOrder.push_back(rgba);
        } else {
          EXPECT_TRUE(rgba == inOrder[frame]) << "frame " << frame << " of the second pass";
        }
      }
      EXPECT_EQ(VideoFramesDecoded(cache_) - before, kFrames) << "pass " << pass;
    }

    const uint64_t before = VideoFramesDecoded(cache_);
    for (uint32_t frame = kFrames; frame-- > 0;) {
      EXPECT_TRUE(FrameRgba(clip, frame) == inOrder[frame]) << "frame " << frame << " backwards";
    }
    const uint64_t backwards = VideoFramesDecoded(cache_) - before;
    // From the keyframe before: at most 10 frames each; from the start: a
    // triangle of frames.
    if (c.Seeks) {
      EXPECT_LE(backwards, kFrames * 10);
    } else {
      EXPECT_EQ(backwards, kFrames * (kFrames + 1) / 2);
    }

    const uint64_t beforeJump = VideoFramesDecoded(cache_);
    EXPECT_TRUE(FrameRgba(clip, 2) == inOrder[2]);
    EXPECT_TRUE(FrameRgba(clip, 45) == inOrder[45]);
    if (c.Seeks) {
      EXPECT_LE(VideoFramesDecoded(cache_) - beforeJump, 3u + 10u);
    }
    ForgetVideoDecoder(cache_);
  }
}

// The decoder is kept for one clip at a time, told apart by path, size and
// modification time: a clip rewritten under the same name is read anew.
TEST_F(VideoReaderTest, RewrittenClipIsReadAnew) {
  const fs::path clip = dir_ / "CLIP.MKV";
  MakeClip(clip, {"-c:v", "ffv1"});
  const std::string first = FrameRgba(clip, 0);
  MakeClip(clip, {"-c:v", "ffv1"}, "testsrc2=size=96x64:rate=25,negate", "1");
  EXPECT_EQ(VideoFactsOf(clip.string(), "CLIP.MKV", cache_).FrameCount, 25u);
  const std::string second = FrameRgba(clip, 0);
  EXPECT_FALSE(second == first);
  EXPECT_TRUE(second == FrameOf(FfmpegFramesRgba(clip), 0, kFrameBytes));
}

// A clip's first video stream is read, not its first stream nor its
// largest picture: here a sound comes first, then a small picture, then a
// larger one.
TEST_F(VideoReaderTest, FirstVideoStreamIsRead) {
  const fs::path clip = dir_ / "THREE.MKV";
  MakeClip(clip, {"-map", "0", "-c:v", "ffv1", "-c:a", "pcm_s16le"},
           "sine=d=2 [out0]; testsrc2=size=48x32:rate=25:d=2 [out1]; "
           "testsrc2=size=96x64:rate=25:d=2,negate [out2]");
  const fs::path alone = dir_ / "ONE.MKV";
  MakeClip(alone, {"-c:v", "ffv1"}, "testsrc2=size=48x32:rate=25");
  const std::string expected = FfmpegFramesRgba(alone);
  constexpr size_t kSmallFrameBytes = size_t{48} * 32 * 4;
  ASSERT_EQ(expected.size(), kFrames * kSmallFrameBytes);

  const VideoFacts facts = VideoFactsOf(clip.string(), "THREE.MKV", cache_);
  EXPECT_EQ(facts.FrameCount, kFrames);
  EXPECT_EQ(facts.Width, 48);
  EXPECT_EQ(facts.Height, 32);
  for (const uint32_t frame : {0u, 1u, 25u, 49u}) {
    EXPECT_TRUE(FrameRgba(clip, frame) == FrameOf(expected, frame, kSmallFrameBytes)) << "frame " << frame;
  }
}

// Reaching a frame far ahead of the decoder decodes every frame before it,
// and the step's percentage counts those frames, not the clip's. The clock
// stands still, so the first percentage above 0 is the one shown: frame 1
// of the 24 before frame 25 is 4%.
TEST_F(VideoReaderTest, DecodingUpToAFrameShowsItsPercentage) {
  const fs::path clip = dir_ / "CLIP.MP4";
  MakeClip(clip, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "250"});  // one keyframe
  std::FILE* console = std::tmpfile();
  ASSERT_NE(console, nullptr);
  ConsoleStartLog(console, console);
  ResetConsoleMessages();
  JobSettings.Quiet = false;
  SetClockForTest(100000);

  ProgressStart();
  const std::string far = FrameRgba(clip, 24);
  EXPECT_EQ(LastPercentShown(), 4);
  ProgressDone();
  // The next frame in order is one decoding: no percentage, though 600 ms
  // have passed.
  SetClockForTest(100600);
  ProgressStart();
  FrameRgba(clip, 25);
  EXPECT_EQ(LastPercentShown(), 0);
  ProgressDone();

  ConsoleStop();
  ResetConsoleMessages();
  JobSettings.Quiet = true;
  std::fclose(console);
  EXPECT_LE(LargestDifference(far, FrameOf(FfmpegFramesRgba(clip), 24, kFrameBytes)), 2);
}

}  // namespace
