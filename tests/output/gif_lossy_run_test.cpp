// Whole runs with lossy GIF coding ("/LY"): a short pan over a noisy,
// photo-like picture as an animated GIF and as GIF stills. Pillow and ffmpeg
// must read the lossy files without complaint and see every pixel within
// twice the level's distance of the exactly coded one; "/LY0" gives the
// bytes of a run without it, and outputs other than GIF ignore the level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMakeFrames = R"(
import math, random
from PIL import Image
random.seed(9)
W, H = 96, 64
for i in range(5):
    im = Image.new('RGB', (W, H))
    px = im.load()
    for y in range(H):
        for x in range(W):
            u = x + 3 * i
            wave = 40 * math.sin(u / 9.0) * math.cos(y / 7.0)
            px[x, y] = tuple(max(0, min(255, int(v + wave + random.randint(-5, 5))))
                             for v in (u * 2, 60 + y * 2, 200 - u - y))
    im.save('f%02d.tga' % i)
)";

// Arguments: the ffmpeg binary, the largest distance a pixel may move, then
// pairs of exact and lossy files. Prints one line per finding; "ok" when all
// hold.
constexpr const char* kCheck = R"(
import subprocess, sys
from PIL import Image, ImageSequence
ffmpeg, bound, files = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
def pillow(path):
    return [f.convert('RGB').tobytes() for f in ImageSequence.Iterator(Image.open(path))]
def ffmpeg_frames(path):
    run = subprocess.run([ffmpeg, '-v', 'error', '-i', path, '-fps_mode', 'passthrough', '-f', 'rawvideo',
                          '-pix_fmt', 'rgb24', '-'], capture_output=True)
    if run.returncode != 0 or run.stderr: return None
    size = 96 * 64 * 3
    return [run.stdout[i:i + size] for i in range(0, len(run.stdout), size)]
bad = []
exact_size = lossy_size = 0
for exact, lossy in zip(files[0::2], files[1::2]):
    exact_size += len(open(exact, 'rb').read())
    lossy_size += len(open(lossy, 'rb').read())
    want, got = pillow(exact), pillow(lossy)
    if ffmpeg_frames(lossy) != got: bad.append(lossy + ': ffmpeg and Pillow differ or ffmpeg complains')
    if len(got) != len(want): bad.append(lossy + ': %d frames' % len(got))
    worst = changed = 0
    for a, b in zip(want, got):
        for i in range(0, len(a), 3):
            d = sum((a[i + c] - b[i + c]) ** 2 for c in range(3)) ** 0.5
            worst = max(worst, d)
            changed += d > 0
    if worst > bound: bad.append(lossy + ': a pixel moved %.1f' % worst)
    if changed == 0: bad.append(lossy + ': nothing changed')
if lossy_size >= exact_size: bad.append('sizes %d against %d' % (lossy_size, exact_size))
print('\n'.join(bad) or 'ok')
)";

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(GifLossyRunTest, LossyFilesDecodeWithinTheBoundAndLevelZeroIsExact) {
  TempDir directory;
  ASSERT_EQ(RunProgram(PYTHON_BINARY, {"-c", kMakeFrames}, directory.Path()).ExitCode, 0);
  const std::vector<std::string> frames{"f*.tga", "/DF"};
  const std::vector<std::vector<std::string>> runs{
      {"/FA", "/OEXACT"}, {"/FA", "/LY0", "/OZERO"},   {"/FA", "/LY80", "/OLOSSY"}, {"/FA", "/PO", "/IG", "/OEXACTPO"},
      {"/FA", "/PO", "/IG", "/LY", "/OLOSSYPO"},   {"/FG", "/OSE"}, {"/FG", "/LY80", "/OSL"},
      {"/FF", "/FLC", "/OFLICE"},                  {"/FF", "/FLC", "/LY80", "/OFLICL"},
  };
  for (const std::vector<std::string>& run : runs) {
    const ProgramResult result = RunProgram(QOR_BINARY, With(frames, run), directory.Path());
    ASSERT_EQ(result.ExitCode, 0) << run.back() << ": " << result.Err;
  }
  EXPECT_EQ(FileText(directory / "ZERO.GIF"), FileText(directory / "EXACT.GIF"));
  EXPECT_EQ(FileText(directory / "FLICL.FLC"), FileText(directory / "FLICE.FLC"));

  std::vector<std::string> pairs{"EXACT.GIF", "LOSSY.GIF", "EXACTPO.GIF", "LOSSYPO.GIF"};
  for (int i = 0; i < 5; ++i) {
    pairs.push_back("SE00000" + std::to_string(i) + ".GIF");
    pairs.push_back("SL00000" + std::to_string(i) + ".GIF");
  }
  for (std::string& file : pairs) file = (directory / file).string();
  // Level 80: a squared distance of 320 to the colour meant, twice that
  // distance at most from the exact colour.
  const ProgramResult check =
      RunProgram(PYTHON_BINARY, With({"-c", kCheck, "/usr/bin/ffmpeg", "35.78"}, pairs), directory.Path());
  ASSERT_EQ(check.ExitCode, 0) << check.Err;
  EXPECT_EQ(check.Out, "ok\n");
}

}  // namespace
