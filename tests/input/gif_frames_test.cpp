// Frames of animated GIFs: disposal methods worked out by hand, the frame
// kept between reads, the block walk that counts frames, and GIFs written
// by other programs against Pillow's reading of every frame.
#include "input/gif_frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/gif_blocks.h"
#include "input/gif_test_files.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Pixels as blue, green, red, alpha: an index of GifHeader's table, -1 for
// transparent, or -2 for entry 2 of the local table of DisposalFile's
// fourth image.
std::string Bgra(std::initializer_list<int> indices) {
  std::string pixels;
  for (const int index : indices) {
    if (index == -1) pixels += std::string(4, '\0');
    else if (index == -2) pixels += std::string{'\x33', '\x22', '\x11', '\xFF'};
    else pixels += GifString(GifHeaderColour(static_cast<uint8_t>(index)));
  }
  return pixels;
}

// A 4 x 2 screen and five images:
// 1. the whole screen in colour 1; disposal 1, 10/100 s;
// 2. 2 x 2 at 1,0, index 5 transparent; disposal 2 (clear), 20/100 s;
// 3. 2 x 1 at 2,0, index 5 transparent; disposal 3 (restore), 10/100 s;
// 4. 2 x 1 at 3,1, reaching beyond the screen, with a local table of four
//    entries; no graphic control;
// 5. 1 x 1 at 0,0 in colour 4 of the global table again; disposal 0, 20/100 s.
std::vector<GifBytes> DisposalFileParts() {
  const GifBytes localTable = {0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0, 0, 0};
  return {GifHeader(4, 2, 3, "GIF89a"),
          GifControl(1, 10), GifImageDescriptor(4, 2), LiteralGifData({1, 1, 1, 1, 1, 1, 1, 1}),
          GifControl(2, 20, 5), GifImageDescriptor(2, 2, 0, 1, 0), LiteralGifData({2, 5, 2, 2}),
          GifControl(3, 10, 5), GifImageDescriptor(2, 1, 0, 2, 0), LiteralGifData({3, 5}),
          GifConcat({GifImageDescriptor(2, 1, 0x81, 3, 1), localTable}), GifImageData(2, PackGifCodes(2, {4, 2, 3, 5})),
          GifControl(0, 20), GifImageDescriptor(1, 1), LiteralGifData({4}), {0x3B}};
}

// The first `parts` parts and `bytes` more.
GifBytes DisposalFileCut(size_t parts, size_t bytes) {
  const std::vector<GifBytes> all = DisposalFileParts();
  GifBytes file;
  for (size_t i = 0; i < parts; ++i) file.insert(file.end(), all[i].begin(), all[i].end());
  file.insert(file.end(), all[parts].begin(), all[parts].begin() + static_cast<std::ptrdiff_t>(bytes));
  return file;
}

GifBytes DisposalFile() { return DisposalFileCut(DisposalFileParts().size() - 1, 1); }

// The five frames, rows top first.
const std::vector<std::string> kDisposalFrames = {
    Bgra({1, 1, 1, 1, 1, 1, 1, 1}),
    Bgra({1, 2, 1, 1, 1, 2, 2, 1}),
    // Image 2's rectangle is cleared first; index 5 leaves the canvas.
    Bgra({1, -1, 3, 1, 1, -1, -1, 1}),
    // Image 3's rectangle is restored first; the local table is image 4's.
    Bgra({1, -1, -1, 1, 1, -1, -1, -2}),
    Bgra({4, -1, -1, 1, 1, -1, -1, -2}),
};

class GifFramesTest : public testing::Test {
 protected:
  void SetUp() override {
    JobSettings.Quiet = true;
    StartInputBuffer();
  }
  void TearDown() override {
    FreePicture(buffer_);
    ForgetGifFrames(cache_);
    ReleaseInputBuffer();
    SetAvailableMemoryForTest(std::nullopt);
  }

  fs::path Write(const std::string& name, const GifBytes& bytes) {
    WriteFileBytes(dir_ / name, GifString(bytes));
    return dir_ / name;
  }
  // The frame as RGBA bytes.
  std::string Frame(const fs::path& path, uint32_t frame) {
    FreePicture(buffer_);
    EXPECT_TRUE(OpenInputFile(path.string()));
    read_ = ReadGifFrame(path.filename().string(), frame, buffer_, cache_, palette_);
    CloseInputFile();
    EXPECT_EQ(read_.Layout, kLayoutBgra);
    return PictureRgba(buffer_, kLayoutBgra);
  }
  std::string FrameBgra(const fs::path& path, uint32_t frame) {
    Frame(path, frame);
    return std::string(reinterpret_cast<const char*>(buffer_.Block), buffer_.BytesPerRow * buffer_.RowCount);
  }
  // Images decoded by the reads `read` makes.
  uint64_t ImagesDecodedBy(const std::function<void()>& read) {
    const uint64_t before = cache_.ImagesDecoded;
    read();
    return cache_.ImagesDecoded - before;
  }

  TempDir dir_;
  PictureBuffer buffer_;
  PictureRead read_;
  GifFrameCache cache_;
  InputColours palette_{};
};

TEST_F(GifFramesTest, FramesFollowTheDisposalMethods) {
  const fs::path file = Write("T.GIF", DisposalFile());
  for (uint32_t frame = 0; frame < kDisposalFrames.size(); ++frame) {
    EXPECT_EQ(FrameBgra(file, frame), kDisposalFrames[frame]) << "frame " << frame + 1;
    EXPECT_EQ(read_.Width, 4);
    EXPECT_EQ(read_.Height, 2);
  }
  // Asked in another order, by a reader that starts afresh.
  for (const uint32_t frame : {3u, 1u, 4u, 2u}) {
    ForgetGifFrames(cache_);
    EXPECT_EQ(FrameBgra(file, frame), kDisposalFrames[frame]) << "frame " << frame + 1 << " alone";
  }
}

TEST_F(GifFramesTest, FramesInOrderContinueFromTheFrameBefore) {
  const fs::path file = Write("T.GIF", DisposalFile());
  const fs::path other = Write("U.GIF", DisposalFile());
  EXPECT_EQ(ImagesDecodedBy([&] { Frame(file, 0); }), 1u);
  EXPECT_EQ(ImagesDecodedBy([&] { Frame(file, 1); }), 1u);
  EXPECT_EQ(ImagesDecodedBy([&] { Frame(file, 3); }), 2u);
  EXPECT_EQ(ImagesDecodedBy([&] { Frame(file, 3); }), 0u);
  // Back, or to another file: from the first image again.
  EXPECT_EQ(ImagesDecodedBy([&] { Frame(file, 2); }), 3u);
  EXPECT_EQ(ImagesDecodedBy([&] { Frame(other, 3); }), 4u);
  // The same name rewritten is another file.
  WriteFileBytes(file, GifString(DisposalFile()) + "more");
  EXPECT_EQ(ImagesDecodedBy([&] { Frame(file, 3); }), 4u);
  EXPECT_EQ(FrameBgra(file, 4), kDisposalFrames[4]);
}

TEST_F(GifFramesTest, OnlyFramesThatMayShowThroughAreMaybeTransparent) {
  const fs::path file = Write("T.GIF", DisposalFile());
  Frame(file, 0);
  EXPECT_FALSE(read_.MayBeTransparent);
  Frame(file, 1);
  EXPECT_FALSE(read_.MayBeTransparent);
  Frame(file, 2);
  EXPECT_TRUE(read_.MayBeTransparent);
}

TEST_F(GifFramesTest, FramePastTheLastEndsTheRun) {
  const fs::path file = Write("T.GIF", DisposalFile());
  EXPECT_EXIT(Frame(file, 6), testing::ExitedWithCode(1),
              EscapeRegex("\nERROR: T.GIF has 5 frames; frame 7 asked.\nAborting.\n"));
}

TEST_F(GifFramesTest, ManyTinyFramesCostOneImageEach) {
  // 3000 one-pixel images on a 64 x 64 screen, read in order.
  GifBytes file = GifHeader(64, 64);
  for (uint32_t i = 0; i < 3000; ++i) {
    file = GifConcat({file, GifControl(1, 5), GifImageDescriptor(1, 1, 0, i % 64, i / 64 % 64),
                      LiteralGifData({static_cast<uint8_t>(i % 16)})});
  }
  file.push_back(0x3B);
  const fs::path path = Write("T.GIF", file);
  EXPECT_EQ(ImagesDecodedBy([&] {
              for (uint32_t frame = 0; frame < 3000; ++frame) Frame(path, frame);
            }),
            3000u);
  EXPECT_EQ(buffer_.Rows[2999 / 64 % 64][2999 % 64 * 4], GifHeaderColour(2999 % 16)[0]);
}

// The walk over the blocks: each image's delay, and a quiet stop at
// whatever is not a block.
TEST_F(GifFramesTest, BlockWalkGivesEachImageItsDelay) {
  EXPECT_EQ(GifImageDelaysOf(Write("T.GIF", DisposalFile()).string(), 100),
            (std::vector<uint16_t>{10, 20, 10, 0, 20}));
  EXPECT_EQ(GifImageDelaysOf((dir_ / "T.GIF").string(), 2), (std::vector<uint16_t>{10, 20}));
  struct Case {
    const char* Name;
    GifBytes File;
    size_t Images;
  };
  const GifBytes whole = DisposalFile();
  const Case cases[] = {
      {"behind a 128-byte header", GifConcat({GifBytes(128, 0), whole}), 5},
      {"no GIF", GifBytes(300, 'x'), 0},
      {"cut in the third image's data", DisposalFileCut(9, 3), 3},
      {"cut in the first descriptor", DisposalFileCut(2, 5), 0},
      {"without its trailer", DisposalFileCut(15, 0), 5},
      {"garbage after the second image",
       GifConcat({GifHeader(2, 2), GifImageDescriptor(1, 1), LiteralGifData({1}), GifImageDescriptor(1, 1),
                  LiteralGifData({1}), {0x42}, GifImageDescriptor(1, 1), LiteralGifData({1})}),
       2},
      {"sub-blocks without end", GifConcat({GifHeader(2, 2), {0x21, 0xFE}, GifBytes(5000, 1)}), 0},
      {"graphic control of size 0", GifConcat({GifHeader(2, 2), {0x21, 0xF9, 0}, GifImageDescriptor(1, 1),
                                               LiteralGifData({1}), {0x3B}}), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GifImageDelaysOf(Write("W.GIF", c.File).string(), 100).size(), c.Images) << c.Name;
  }
  EXPECT_TRUE(GifImageDelaysOf((dir_ / "missing.gif").string(), 100).empty());
}

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

// Runs a program that writes a GIF into the directory.
void Make(const std::vector<std::string>& command, const fs::path& directory) {
  const ProgramResult made = RunProgram(command[0], {command.begin() + 1, command.end()}, directory);
  ASSERT_EQ(made.ExitCode, 0) << command[0] << ": " << made.Err;
}

constexpr const char* kPillowAnimation = R"(
from PIL import Image
frames = []
for k in range(6):
    im = Image.new('P', (40, 30), 0)
    im.putpalette([i * 7 % 256 for i in range(768)])
    for y in range(30):
        for x in range(40):
            im.putpixel((x, y), (x // 5 + y // 6 * 3 + k) % 12 + (1 if (x + k) % 9 == 0 else 2))
    for x in range(8 + k, 20 + k):
        im.putpixel((x, 10), 0)
    frames.append(im)
frames[0].save('pillow.gif', save_all=True, append_images=frames[1:], transparency=0, disposal=1,
               duration=[40, 60, 40, 40, 80, 40], loop=0, optimize=False)
)";

// Every frame against Pillow's reading of it (seek(k), RGBA), compared by
// GifRgbaDifference: alpha everywhere, colours where opaque.
class GifOtherProgramsTest : public GifFramesTest {
 public:
  void ExpectFramesMatchPillow(const fs::path& path, size_t frames) {
    const std::vector<PillowReading> pillow = ReadFramesWithPillow(path);
    ASSERT_EQ(pillow.size(), frames) << path.filename();
    for (size_t k = 0; k < frames; ++k) {
      const std::string ours = Frame(path, static_cast<uint32_t>(k));
      EXPECT_EQ(std::to_string(read_.Width) + " " + std::to_string(read_.Height), pillow[k].Size);
      EXPECT_EQ(GifRgbaDifference(ours, pillow[k].Rgba, read_.Width), "")
          << path.filename() << " frame " << k + 1 << " (Pillow's mode " << pillow[k].Mode << ")";
    }
  }
};

TEST_F(GifOtherProgramsTest, PillowAnimationWithTransparency) {
  Make({PYTHON_BINARY, "-c", kPillowAnimation}, dir_.Path());
  ExpectFramesMatchPillow(dir_ / "pillow.gif", 6);
  EXPECT_EQ(GifImageDelaysOf((dir_ / "pillow.gif").string(), 100), (std::vector<uint16_t>{4, 6, 4, 4, 8, 4}));
}

TEST_F(GifOtherProgramsTest, ImageMagickAnimationAndPhotoStill) {
  Make({kConvert, "-size", "48x32", "gradient:red-blue", "-swirl", "60", "a.png"}, dir_.Path());
  Make({kConvert, "-size", "48x32", "radial-gradient:yellow-green", "b.png"}, dir_.Path());
  Make({kConvert, "-size", "48x32", "xc:white", "-fill", "black", "-draw", "circle 24,16 30,20", "c.png"},
       dir_.Path());
  Make({kConvert, "-delay", "20", "-loop", "0", "a.png", "b.png", "c.png", "magick.gif"}, dir_.Path());
  ExpectFramesMatchPillow(dir_ / "magick.gif", 3);

  // A photo with a Photoshop profile becomes a still with MGK8BIM0000 and
  // MGKIPTC0000 application blocks.
  const std::string iptc = "\x1c\x02\x00\x00\x02\x00\x04";
  std::string resource = std::string("8BIM\x04\x04\x00\x00\x00\x00\x00", 11) + static_cast<char>(iptc.size()) + iptc;
  resource += '\0';
  WriteFileBytes(dir_ / "photo.8bim", resource);
  Make({kConvert, "-size", "64x48", "gradient:red-blue", "-swirl", "90", "-profile", "photo.8bim", "photo.jpg"},
       dir_.Path());
  Make({kConvert, "photo.jpg", "photo.gif"}, dir_.Path());
  ASSERT_NE(ReadFileBytes(dir_ / "photo.gif").find("MGK8BIM0000"), std::string::npos);
  ExpectFramesMatchPillow(dir_ / "photo.gif", 1);
}

TEST_F(GifOtherProgramsTest, FfmpegTestPattern) {
  Make({kFfmpeg, "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1",
        "ffmpeg.gif"},
       dir_.Path());
  ExpectFramesMatchPillow(dir_ / "ffmpeg.gif", 10);
}

// Frames with a bar that moves, stands still for a frame and goes back;
// colours enough that each frame needs a palette of its own.
constexpr const char* kPillowFrames = R"(
from PIL import Image
for k in range(5):
    shown = [0, 1, 1, 3, 2][k]
    im = Image.new('RGB', (40, 30))
    im.putdata([((x * 6 + y * 3) % 256, (y * 8) % 256,
                 40 if abs(x - 8 - 6 * shown) < 4 else (x * y) % 256) for y in range(30) for x in range(40)])
    im.save('F%d.PNG' % k)
)";

// qor's own animated GIF (changed rectangles only, with one palette or a
// local table per frame) read back as Pillow reads it.
TEST_F(GifOtherProgramsTest, QorAnimatedGif) {
  Make({PYTHON_BINARY, "-c", kPillowFrames}, dir_.Path());
  for (const char* palette : {"/PO", "/PF"}) {
    SCOPED_TRACE(palette);
    const std::string name = palette[2] == 'O' ? "ONE" : "OWN";
    Make({QOR_BINARY, "F*.PNG", "/FA", palette, "/S50", "/Q", "/O" + name}, dir_.Path());
    ExpectFramesMatchPillow(dir_ / (name + ".GIF"), 5);
  }
}

}  // namespace
