// The flic writer on frames handed to it directly: file and frame layout per
// variant, playback of whole sequences, the 8-bit fallbacks, the last column
// of odd-width FLCs, tolerance with /TX, the spill file, status lines.
#include "output/flic/flic_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "core/console_messages.h"
#include "output/flic/first_frame_park.h"
#include "output/flic/flic_frame_writer.h"
#include "output/flic/flic_variant.h"
#include "output/flic/flic_writer_test_support.h"
#include "platform/files.h"
#include "platform/scratch.h"
#include "support/run_program.h"

namespace {

const std::string kWarningLine = "Warning: This frame will be stored uncompressed.\n";

std::string Repeated(const std::string& text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

void SetPixel(TestFrame& frame, uint32_t x, uint32_t y, uint32_t bytesPerPixel, uint8_t value) {
  for (uint32_t b = 0; b < bytesPerPixel; ++b) frame.Row(y)[x * bytesPerPixel + b] = value;
}

// Plays the file and compares every picture with the frame it should show:
// frames 1..n, then the ring frame back to frame 1.
void ExpectPlaysBack(const FlicOutcome& outcome, const std::vector<TestFrame>& shown) {
  ASSERT_EQ(outcome.LayoutError, "");
  PlayedFlic played;
  ASSERT_EQ(PlayFlic(outcome.File, played), "");
  ASSERT_EQ(played.Pictures.size(), shown.size() + 1);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(played.Pictures[i] == shown[i]) << "frame " << i + 1;
  EXPECT_TRUE(played.Pictures.back() == shown.front()) << "ring frame";
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) { return list; }

TEST(FlicVariantTest, VariantAndFileNameFollowDepthSizeAndFlags) {
  struct Case {
    uint32_t Bytes, Width, Height;
    bool Flc, Flx;
    const char* Name;
    const char* FileName;
  };
  const Case cases[] = {
      {1, 320, 200, false, false, "anim", "ANIM.FLI"},
      {1, 320, 200, true, false, "anim", "ANIM.FLC"},
      {1, 320, 201, false, false, "Movie.old", "MOVIE.FLC"},
      {1, 640, 480, false, true, "x", "X.FLC"},  // /FLX means nothing at 8 bits
      {2, 320, 200, false, false, "anim", "ANIM.FLH"},
      {2, 64, 48, false, true, "demo.tga", "DEMO.FLX"},
      {3, 320, 200, true, true, "out/sub.d/clip", "out/sub.d/CLIP.FLT"},
  };
  for (const Case& c : cases) {
    const FlicVariant variant = ChooseFlicVariant(c.Bytes, c.Width, c.Height, c.Flc, c.Flx);
    EXPECT_EQ(FlicFileName(c.Name, variant), c.FileName);
  }
}

struct OneFrameCase {
  const char* Label;
  uint32_t Width, Height, BytesPerPixel;
  bool Flc, Flx;
  uint16_t Type, Depth;
  const char* Extension;
  const char* ChunkTypes;
};

// One frame: frame 1 and a ring frame that changes nothing.
TEST(FlicWriterTest, OneFrameAnimationPerVariant) {
  const OneFrameCase cases[] = {
      {"FLI", 320, 200, 1, false, false, 0xAF11, 8, "FLI", "11 15|12"},
      {"FLC at 320 x 200", 320, 200, 1, true, false, 0xAF12, 8, "FLC", "4 15|-"},
      {"FLC", 64, 48, 1, false, false, 0xAF12, 8, "FLC", "4 15|-"},
      {"FLX", 64, 48, 2, false, true, 0xAF12, 16, "FLX", "15|-"},
      {"FLH", 64, 48, 2, false, false, 0xAF43, 16, "FLH", "25|-"},
      {"FLT", 64, 48, 3, false, false, 0xAF43, 24, "FLT", "25|-"},
  };
  SetSixBitSafePalette();
  for (const OneFrameCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TempDir directory;
    FlicRun run;
    run.Width = c.Width;
    run.Height = c.Height;
    run.BytesPerPixel = c.BytesPerPixel;
    run.Flc = c.Flc;
    run.Flx = c.Flx;
    run.Speed = 70;
    run.Frames = {BandedFrame(c.Width, c.Height, c.BytesPerPixel, 3)};
    const FlicOutcome outcome = RunFlicWriter(run, directory.Path());
    EXPECT_EQ(outcome.Path, (directory / (std::string("ANIM.") + c.Extension)).string());
    EXPECT_EQ(outcome.FilesWritten, 1);
    ExpectPlaysBack(outcome, run.Frames);
    EXPECT_EQ(ChunkTypesOf(outcome.File), c.ChunkTypes);

    const FlicHeader& header = outcome.File.Header;
    EXPECT_EQ(header.Type, c.Type);
    EXPECT_EQ(header.Depth, c.Depth);
    EXPECT_EQ(header.Frames, 1);
    EXPECT_EQ(header.Width, c.Width);
    EXPECT_EQ(header.Height, c.Height);
    EXPECT_EQ(header.Flags, 0);
    EXPECT_EQ(header.Speed, 70u);
    EXPECT_EQ(header.Reserved1, (std::array<uint8_t, kFlicReserved1Size>{}));
    EXPECT_EQ(header.Reserved2, (std::array<uint8_t, kFlicReserved2Size>{}));
    ASSERT_EQ(outcome.File.Frames.size(), 2u);
    const FlicFrameRecord& ring = outcome.File.Frames[1];
    if (c.Type == 0xAF11) {
      // Frames of an FLI follow the header without offsets; the empty ring
      // frame names the last row with no packets.
      EXPECT_EQ(header.FirstFrameOffset, 0u);
      EXPECT_EQ(header.SecondFrameOffset, 0u);
      EXPECT_EQ(ring.Chunks[0].Data, Bytes({199, 0, 1, 0, 0}));
    } else {
      EXPECT_EQ(header.FirstFrameOffset, 128u);
      EXPECT_EQ(header.SecondFrameOffset, ring.Offset);
      EXPECT_EQ(ring.Header.Size, 16u);
    }
  }
}

// The colour chunk holds the palette once, in 6 bits for an FLI: the
// palette as it is when frame 1 has been made (a palette made per picture
// is made with the frame).
TEST(FlicWriterTest, FrameOneCarriesThePaletteOfFrameOne) {
  for (const bool fli : {true, false}) {
    SCOPED_TRACE(fli ? "FLI" : "FLC");
    Palette = {};
    TempDir directory;
    FlicRun run;
    run.Width = fli ? 320 : 10;
    run.Height = fli ? 200 : 4;
    run.Frames = {BandedFrame(run.Width, run.Height, 1, 0), BandedFrame(run.Width, run.Height, 1, 1)};
    const FlicOutcome outcome = RunFlicWriter(run, directory.Path(), [](uint32_t index, const PictureBuffer&) {
      if (index > 0) return;
      for (size_t i = 0; i < Palette.size(); ++i)
        Palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i | 3)};
    });
    ASSERT_EQ(outcome.LayoutError, "");
    EXPECT_EQ(ChunkTypesOf(outcome.File).substr(0, 5), fli ? "11 15" : "4 15|");
    const FlicChunkRecord& colours = outcome.File.Frames[0].Chunks[0];
    ASSERT_EQ(colours.Data.size(), 772u);
    EXPECT_EQ(std::vector<uint8_t>(colours.Data.begin(), colours.Data.begin() + 4), Bytes({1, 0, 0, 0}));
    const int shift = fli ? 2 : 0;
    EXPECT_EQ(colours.Data[4 + 3 * 200 + 0], 200 >> shift);
    EXPECT_EQ(colours.Data[4 + 3 * 200 + 1], 55 >> shift);
    EXPECT_EQ(colours.Data[4 + 3 * 255 + 2], 255 >> shift);
  }
}

struct SequenceCase {
  const char* Label;
  uint32_t Width, Height, BytesPerPixel;
  bool Flx;
  const char* ChunkTypes;
  size_t Warnings;  // COPY chunks
};

// Small changes, an unchanged frame, a change of every pixel, a small change
// again; the ring frame then goes from the last frame back to frame 1.
TEST(FlicWriterTest, SequencesPlayBackFrameByFrame) {
  const SequenceCase cases[] = {
      {"FLI", 320, 200, 1, false, "11 15|12|12|16|12|15", 1},
      {"FLC", 64, 48, 1, false, "4 15|7|-|16|7|15", 1},
      {"FLC of odd width", 65, 47, 1, false, "4 15|7|-|16|7|15", 1},
      {"FLX", 64, 48, 2, true, "15|7|-|7|7|7", 0},
      {"FLX of odd width", 33, 20, 2, true, "15|7|-|7|7|7", 0},
      {"FLH", 64, 48, 2, false, "25|27|-|27|27|27", 0},
      {"FLT", 33, 21, 3, false, "25|27|-|27|27|27", 0},
  };
  SetSixBitSafePalette();
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const uint32_t b = c.BytesPerPixel;
    FlicRun run;
    run.Width = c.Width;
    run.Height = c.Height;
    run.BytesPerPixel = b;
    run.Flx = c.Flx;
    TestFrame frame = BandedFrame(c.Width, c.Height, b, 1);
    run.Frames.push_back(frame);
    SetPixel(frame, 3, 2, b, 250);
    SetPixel(frame, 10, 2, b, 251);
    SetPixel(frame, 0, c.Height - 1, b, 9);
    run.Frames.push_back(frame);
    run.Frames.push_back(frame);
    frame = NoiseFrame(c.Width, c.Height, b, 7);
    run.Frames.push_back(frame);
    SetPixel(frame, 5, 5, b, 1);
    run.Frames.push_back(frame);

    TempDir directory;
    // The older frame is gone before the next one is made, and frame 1
    // waits on disk meanwhile.
    int framesChecked = 0;
    const FlicOutcome outcome = RunFlicWriter(run, directory.Path(), [&](uint32_t index, const PictureBuffer& frame) {
      EXPECT_EQ(frame.Rows, nullptr);
      EXPECT_EQ(FileExists(ScratchPath(kFirstFrameParkName)), index > 0);
      ++framesChecked;
    });
    EXPECT_EQ(framesChecked, 5);
    ExpectPlaysBack(outcome, run.Frames);
    EXPECT_EQ(ChunkTypesOf(outcome.File), c.ChunkTypes);
    EXPECT_EQ(outcome.File.Header.Frames, 5);
    EXPECT_EQ(outcome.Console, Repeated(kWarningLine, c.Warnings));  // shown although quiet
    if (b > 1) {
      // Deeper deltas stay deltas even when larger than the raw picture.
      EXPECT_GT(outcome.File.Frames[3].Chunks[0].Data.size(), c.Width * c.Height * b);
    }
  }
}

// WORD_DELTA leaves out the last byte of an odd row, so a frame that changes
// the last column of an odd-width FLC is written whole.
TEST(FlicWriterTest, OddWidthFlcCarriesTheLastColumn) {
  SetSixBitSafePalette();
  FlicRun run;
  run.Width = 33;
  run.Height = 6;
  TestFrame frame = BandedFrame(run.Width, run.Height, 1, 2);
  run.Frames.push_back(frame);
  SetPixel(frame, 32, 4, 1, 77);  // only the last column
  run.Frames.push_back(frame);
  SetPixel(frame, 31, 4, 1, 78);  // next to it
  run.Frames.push_back(frame);
  SetPixel(frame, 32, 0, 1, 79);  // the ring frame also changes the last column
  run.Frames.push_back(frame);
  TempDir directory;
  const FlicOutcome outcome = RunFlicWriter(run, directory.Path());
  ExpectPlaysBack(outcome, run.Frames);
  EXPECT_EQ(ChunkTypesOf(outcome.File), "4 15|15|7|15|15");

  // A narrow picture whose runs save nothing falls back further, to COPY.
  FlicRun narrow;
  narrow.Width = 3;
  narrow.Height = 2;
  narrow.Frames = {NoiseFrame(3, 2, 1, 1), NoiseFrame(3, 2, 1, 1)};
  narrow.Frames[1].Row(1)[2] ^= 1;
  TempDir other;
  const FlicOutcome copied = RunFlicWriter(narrow, other.Path());
  ExpectPlaysBack(copied, narrow.Frames);
  EXPECT_EQ(ChunkTypesOf(copied.File), "4 16|16|16");
  EXPECT_EQ(copied.Console, Repeated(kWarningLine, 3));
}

struct ToleranceCase {
  const char* Label;
  uint32_t BytesPerPixel;
  bool Flx;
  int32_t Interval;
  const char* ChunkTypes;
  std::vector<size_t> Shown;  // the input frame each played picture equals
};

// Each frame is a little bluer than the one before; the tolerance takes the
// change of 5 frames as none. Frames within it of the picture shown stay empty and
// are rewritten to it; /TX5 makes frame 6 (index 5) and the ring frame exact.
TEST(FlicWriterTest, ToleranceAndTheExactFrameInterval) {
  const ToleranceCase cases[] = {
      {"FLT without /TX", 3, false, 0, "25|-|-|-|-|-|27|27", {0, 0, 0, 0, 0, 0, 6}},
      {"FLT /TX5", 3, false, 5, "25|-|-|-|-|27|-|27", {0, 0, 0, 0, 0, 5, 5}},
      {"FLH /TX5", 2, false, 5, "25|-|-|-|-|27|-|27", {0, 0, 0, 0, 0, 5, 5}},
      {"FLX ignores the tolerance", 2, true, 0, "15|7|7|7|7|7|7|7", {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const ToleranceCase& c : cases) {
    SCOPED_TRACE(c.Label);
    FlicRun run;
    run.Width = 8;
    run.Height = 2;
    run.BytesPerPixel = c.BytesPerPixel;
    run.Flx = c.Flx;
    // 2 steps of blue per frame at 24 bits, 1 step of 8 at 15 bits; both
    // tolerances take up to 5 frames' change as none.
    run.Tolerance = c.BytesPerPixel == 3 ? 10 * 10 : 40 * 40;
    run.FullFrameInterval = c.Interval;
    for (uint32_t i = 0; i < 7; ++i) {
      TestFrame frame(run.Width * c.BytesPerPixel, run.Height);
      for (uint32_t p = 0; p < run.Width * run.Height; ++p) {
        uint8_t* pixel = frame.Bytes.data() + p * c.BytesPerPixel;
        if (c.BytesPerPixel == 3) pixel[0] = static_cast<uint8_t>(100 + 2 * i);
        else StoreFlicWord(pixel, static_cast<uint16_t>(10 + i));
      }
      run.Frames.push_back(frame);
    }
    TempDir directory;
    const FlicOutcome outcome = RunFlicWriter(run, directory.Path());
    ASSERT_EQ(outcome.LayoutError, "");
    EXPECT_EQ(ChunkTypesOf(outcome.File), c.ChunkTypes);
    PlayedFlic played;
    ASSERT_EQ(PlayFlic(outcome.File, played), "");
    ASSERT_EQ(played.Pictures.size(), 8u);
    for (size_t i = 0; i < c.Shown.size(); ++i)
      EXPECT_TRUE(played.Pictures[i] == run.Frames[c.Shown[i]]) << "frame " << i + 1;
    EXPECT_TRUE(played.Pictures[7] == run.Frames[0]) << "ring frame";
  }
}

// Chunks larger than the memory block go through "$chunk$.tmp"; nothing of
// the scratch files is left behind, and the frames play back.
TEST(FlicWriterTest, ChunksBeyondTheMemoryBlockPassThroughTheSpillFile) {
  FlicRun run;
  run.Width = 160;
  run.Height = 140;
  run.BytesPerPixel = 3;
  run.Frames = {NoiseFrame(160, 140, 3, 1), NoiseFrame(160, 140, 3, 2), BandedFrame(160, 140, 3, 3)};
  TempDir directory;
  std::string scratch;
  const FlicOutcome outcome =
      RunFlicWriter(run, directory.Path(), [&](uint32_t, const PictureBuffer&) { scratch = ScratchDirectory(); });
  ExpectPlaysBack(outcome, run.Frames);
  EXPECT_GT(outcome.File.Frames[0].Chunks[0].Data.size(), 65533u);
  EXPECT_GT(outcome.File.Frames[1].Chunks[0].Data.size(), 65533u);
  EXPECT_FALSE(std::filesystem::exists(scratch));
}

// "Creating" before the first frame, "Created" with the time after the
// ring frame; a label per frame for the steps of the frame loop.
TEST(FlicWriterTest, StatusLinesAndFrameLabels) {
  FlicRun run;
  run.Width = 12;
  run.Height = 3;
  run.Quiet = false;
  run.OutputName = "clip.x";
  for (uint32_t i = 0; i < 10; ++i) run.Frames.push_back(BandedFrame(12, 3, 1, i));
  TempDir directory;
  std::vector<std::string> labels;
  const FlicOutcome outcome =
      RunFlicWriter(run, directory.Path(), [&](uint32_t, const PictureBuffer&) { labels.push_back(FrameLabelText()); });
  const std::string name = (directory / "CLIP.FLC").string();
  EXPECT_EQ(MaskElapsed(outcome.Console), "Creating " + name + "...\nCreated " + name + ", time: # seconds.\n");
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(labels[0], " (01 of 10)");
  EXPECT_EQ(labels[9], " (10 of 10)");
}

}  // namespace
