// Whole runs to one animated GIF: six odd-sized frames (a whole picture, a
// mirror image that changes almost every pixel, two changed pixels, a
// repeat, one changed corner pixel, a repeat) written as an FLC and as a GIF
// with the same arguments. Pillow and ffmpeg must see in the GIF exactly
// the frames ffmpeg sees in the FLC whose frames keep still as the GIF's do
// (/ST), or with a palette per frame the source frames themselves; the
// GIF's own layout is parsed here. The frames hold 128 colours that the
// palette holds exactly, beside the standard colours, so the GIF's palette
// of at most 255 entries is the flic's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMakeFrames = R"(
from PIL import Image
W, H = 61, 37
base = Image.new('RGB', (W, H))
px = base.load()
for y in range(H):
    for x in range(W):
        px[x, y] = ((x % 8) * 32, (y % 4) * 64, ((x + y) % 4) * 64 + 4)
mirror = base.transpose(Image.FLIP_LEFT_RIGHT)
dots = mirror.copy()
dots.putpixel((20, 11), (150, 250, 250))
dots.putpixel((23, 14), (90, 250, 250))
corner = dots.copy()
corner.putpixel((W - 1, H - 1), (255, 255, 0))
for i, im in enumerate([base, mirror, dots, dots, corner, corner]):
    im.save('f%02d.tga' % i)
)";

// Arguments: the GIF, the FLC (or the name stem of its frames as Targa files), the ffmpeg binary, the expected delay, 1 when
// the rectangles follow the source's changes exactly. Prints
// one line per finding; "ok" when all agree.
constexpr const char* kCheck = R"(
import subprocess, sys
from PIL import Image, ImageSequence
gif, flc, ffmpeg, delay, undithered = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5] == '1'
W, H, N = 61, 37, 6
def raw(path):
    out = subprocess.run([ffmpeg, '-v', 'error', '-i', path, '-fps_mode', 'passthrough',
                          '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], capture_output=True, check=True).stdout
    return [out[i:i + W * H * 3] for i in range(0, len(out), W * H * 3)]
if flc.endswith('.FLC'):
    want = raw(flc)[:N]
else:  # the FLC's frames as read back by qor into numbered Targa files
    import glob
    want = [Image.open(f).convert('RGB').tobytes() for f in sorted(glob.glob(flc + '*.TGA'))]
bad = []
if len(want) != N: bad.append('flc frames %d' % len(want))
pillow = [f.convert('RGB').tobytes() for f in ImageSequence.Iterator(Image.open(gif))]
if pillow != want: bad.append('pillow differs: %d frames' % len(pillow))
if raw(gif) != want: bad.append('ffmpeg differs')
data = open(gif, 'rb').read()
if data[:6] != b'GIF89a': bad.append('signature')
if (data[6] | data[7] << 8, data[8] | data[9] << 8) != (W, H): bad.append('screen size')
if data[10] & 0x87 != 0x87: bad.append('no 256-entry global table')
at = 13 + 768
if data[at:at + 19] != b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00': bad.append('loop extension')
at += 19
rects, delays = [], []
while data[at] != 0x3B:
    if data[at] == 0x21:
        if data[at + 1] == 0xF9:
            if data[at + 3] not in (0x04, 0x05): bad.append('disposal')
            delays.append(data[at + 4] | data[at + 5] << 8)
        at += 2
        while data[at]: at += data[at] + 1
        at += 1
    else:
        d = data[at + 1:at + 10]
        rects.append(tuple(d[i] | d[i + 1] << 8 for i in (0, 2, 4, 6)))
        if d[8] != 0: bad.append('image flags')
        at += 11
        while data[at]: at += data[at] + 1
        at += 1
if at != len(data) - 1: bad.append('bytes after the trailer')
if delays != [delay] * N: bad.append('delays %s' % delays)
if rects[0] != (0, 0, W, H): bad.append('first rect')
if rects[3] != (0, 0, 1, 1) or rects[5] != (0, 0, 1, 1): bad.append('rects %s' % rects)
if undithered and rects[4] != (W - 1, H - 1, 1, 1): bad.append('corner rect %s' % (rects[4],))
if rects[1][2] * rects[1][3] < W * H // 2: bad.append('mirror rect %s' % (rects[1],))
print('\n'.join(bad) or 'ok')
)";

struct RunCase {
  std::vector<std::string> Arguments;
  int Delay;
  bool Undithered;  // only the changed pixels change
  bool OwnFlcReader;  // the FLC's frames as qor reads them back
};

TEST(GifAnimationRunTest, FramesEqualTheFlcOfTheSameArguments) {
  TempDir directory;
  ASSERT_EQ(RunProgram(PYTHON_BINARY, {"-c", kMakeFrames}, directory.Path()).ExitCode, 0);
  // Repeated frames are 1 x 1 with every dither: their pixels keep still.
  // With 16 colours error diffusion spreads the two dots' change.
  // ffmpeg skips the uncompressed (FLI_COPY) frames of a picture whose width
  // is not a multiple of 4, as these 61-pixel frames are: qor reads them back.
  const RunCase cases[] = {
      {{"/S100", "/DN"}, 10, true, true},
      {{"/DF", "/S33"}, 3, true, true},
      {{"/DS", "/S125", "/M16"}, 13, false, true},
      {{"/DO", "/S20"}, 2, false, true},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Arguments[0]);
    // /PO: one palette for the run, as the flic has; /HQ0: the flic's palette.
    std::vector<std::string> arguments{"f*.tga", "/FF", "/FLC", "/OCLIP", "/PO", "/HQ0"};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    arguments.push_back("/ST");
    ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    arguments.pop_back();
    arguments[1] = "/FA";
    run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::string flc = (directory / "CLIP.FLC").string();
    if (c.OwnFlcReader) {
      for (const fs::path& old : fs::directory_iterator(directory.Path()))
        if (old.filename().string().rfind("BACK", 0) == 0) fs::remove(old);
      run = RunProgram(QOR_BINARY, {"CLIP.FLC", "/FT", "/B24", "/OBACK"}, directory.Path());
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      flc = (directory / "BACK").string();
    }
    const ProgramResult check =
        RunProgram(PYTHON_BINARY, {"-c", kCheck, (directory / "CLIP.GIF").string(), flc,
                                   "/usr/bin/ffmpeg", std::to_string(c.Delay), c.Undithered ? "1" : "0"});
    ASSERT_EQ(check.ExitCode, 0) << check.Err;
    EXPECT_EQ(check.Out, "ok\n");
  }
}

}  // namespace

namespace {

// The console lines are the flic writer's after the scanning pass of the
// run's one palette; with /PF each frame is scanned for its own. The name
// defaults to ANIM.GIF and true colour is refused as for /FG.
TEST(GifAnimationRunTest, ConsoleLinesNameAndDepth) {
  TempDir directory;
  ASSERT_EQ(RunProgram(PYTHON_BINARY, {"-c", kMakeFrames}, directory.Path()).ExitCode, 0);
  fs::remove(directory / "f02.tga");
  fs::remove(directory / "f03.tga");
  fs::remove(directory / "f04.tga");
  fs::remove(directory / "f05.tga");
  ProgramResult run = RunProgram(QOR_BINARY, {"f*.tga", "/FA"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(MaskElapsed(run.Out.substr(run.Out.find("Creating ANIM.GIF"))),
            "Creating ANIM.GIF...\n"
            " (1 of 2) Reading f00.tga, 100%\n"
            "          Mapping, 100%\n"
            " (2 of 2) Reading f01.tga, 100%\n"
            "          Mapping, 100%\n"
            "Created ANIM.GIF, time: # seconds.\n"
            "Total time: # seconds.\n");
  run = RunProgram(QOR_BINARY, {"f*.tga", "/FA", "/PF"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string tail = MaskElapsed(run.Out.substr(run.Out.find("Creating ANIM.GIF")));
  EXPECT_EQ(tail,
            "Creating ANIM.GIF...\n"
            " (1 of 2) Reading f00.tga, 100%\n"
            "          Scanning, 100%\n"
            "          Mapping, 100%\n"
            " (2 of 2) Reading f01.tga, 100%\n"
            "          Scanning, 100%\n"
            "          Mapping, 100%\n"
            "Created ANIM.GIF, time: # seconds.\n"
            "Total time: # seconds.\n");
  EXPECT_TRUE(fs::exists(directory / "ANIM.GIF"));

  const ProgramResult deep = RunProgram(QOR_BINARY, {"f*.tga", "/FA", "/B24", "/OTRUE"}, directory.Path());
  EXPECT_EQ(deep.ExitCode, 1);
  EXPECT_EQ(deep.Err, "\nERROR: Invalid color resolution: 24 bits\".\nAborting.\n");
  EXPECT_FALSE(fs::exists(directory / "TRUE.GIF"));
}

}  // namespace

namespace {

// Arguments: the animated GIF, the ffmpeg binary. Prints one line per
// finding; "ok" when Pillow and ffmpeg see the source frames themselves.
constexpr const char* kCheckAgainstSources = R"(
import glob, subprocess, sys
from PIL import Image, ImageSequence
gif, ffmpeg = sys.argv[1], sys.argv[2]
W, H, N = 61, 37, 6
want = [Image.open(f).convert('RGB').tobytes() for f in sorted(glob.glob('f*.tga'))]
bad = []
pillow = [f.convert('RGB').tobytes() for f in ImageSequence.Iterator(Image.open(gif))]
if pillow != want: bad.append('pillow differs in frames %s' % [i for i in range(N) if i >= len(pillow) or pillow[i] != want[i]])
out = subprocess.run([ffmpeg, '-v', 'error', '-i', gif, '-fps_mode', 'passthrough', '-f', 'rawvideo',
                      '-pix_fmt', 'rgb24', '-'], capture_output=True, check=True).stdout
if [out[i:i + W * H * 3] for i in range(0, len(out), W * H * 3)] != want: bad.append('ffmpeg differs')
data = open(gif, 'rb').read()
at = 13 + 768 + 19
rects, local = [], []
while data[at] != 0x3B:
    if data[at] == 0x21:
        at += 2
        while data[at]: at += data[at] + 1
        at += 1
    else:
        d = data[at + 1:at + 10]
        rects.append(tuple(d[i] | d[i + 1] << 8 for i in (0, 2, 4, 6)))
        local.append(d[8] & 0x80 != 0)
        if d[8] & 0x87 not in (0, 0x87): bad.append('table flags %d' % d[8])
        at += 11 + (768 if local[-1] else 0)
        while data[at]: at += data[at] + 1
        at += 1
if local[0] or not any(local): bad.append('local tables %s' % local)
if rects[3] != (0, 0, 1, 1) or rects[5] != (0, 0, 1, 1): bad.append('rects %s' % rects)
if rects[4] != (W - 1, H - 1, 1, 1): bad.append('corner rect %s' % (rects[4],))
print('\n'.join(bad) or 'ok')
)";

// With /PF each frame gets a palette of its own, kept close to the one
// before: the mirror image keeps the first table, the two dots in colours
// of their own bring a local table, and every frame shows its source
// exactly, since every table holds the frame's colours.
TEST(GifAnimationRunTest, PalettesPerFrameShowTheSourceFrames) {
  TempDir directory;
  ASSERT_EQ(RunProgram(PYTHON_BINARY, {"-c", kMakeFrames}, directory.Path()).ExitCode, 0);
  const std::vector<std::string> cases[] = {{}, {"/DF"}, {"/IG", "/DS"}, {"/HQ", "/DF"}};
  for (const std::vector<std::string>& extra : cases) {
    SCOPED_TRACE(testing::Message() << (extra.empty() ? "" : extra[0]));
    std::vector<std::string> arguments{"f*.tga", "/FA", "/PF", "/OCLIP"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const ProgramResult check = RunProgram(
        PYTHON_BINARY, {"-c", kCheckAgainstSources, (directory / "CLIP.GIF").string(), "/usr/bin/ffmpeg"},
        directory.Path());
    ASSERT_EQ(check.ExitCode, 0) << check.Err;
    EXPECT_EQ(check.Out, "ok\n");
  }
}

}  // namespace
