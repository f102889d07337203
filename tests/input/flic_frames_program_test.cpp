// Frames of flics as inputs of a whole run: a frame range of a fixture, and
// every variant qor writes read back by qor itself, checked with Pillow.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFlicDir = fs::path(TEST_DATA_DIR) / "flic";

// Drops the fourth byte of each pixel, so {1, 2, 3, 255} becomes {1, 2, 3} and alpha plays no part
// in the comparisons. An incomplete pixel at the end is left out.
std::string RgbOfRgba(const std::string& rgba) {
  std::string rgb;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.append(rgba, i, 3);
  return rgb;
}

std::string RgbWithPillow(const fs::path& path) { return RgbOfRgba(ReadRgbaWithPillow(path).Rgba); }

// The frame numbers in the argument count from 1, as in the names of the reference pictures, while
// the stills are numbered from 00000. Frames 2 and 3 therefore land in OUT00000.TGA and
// OUT00001.TGA.
TEST(FlicFramesProgramTest, FrameRangeBecomesOneStillEach) {
  TempDir directory;
  fs::copy_file(kFlicDir / "flc_64x48.flc", directory / "ANIM.FLC");
  const ProgramResult run = RunProgram(QOR_BINARY, {"ANIM.FLC:2,3", "/FT", "/B24"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(MaskElapsed(run.Out),
            "QOR (Velmo's .TGA Animator)                              Rel 2.1.0  (04/23/94)\n"
            "Copyright (c) the QOR developers. Provided without warranty.\n"
            " (1 of 2) Reading ANIM.FLC(frame 2)...\n"
            "          Saving OUT00000.TGA, 100%\n"
            " (2 of 2) Reading ANIM.FLC(frame 3)...\n"
            "          Saving OUT00001.TGA, 100%\n"
            " (Time: # seconds.)Total time: # seconds.\n");
  EXPECT_TRUE(RgbWithPillow(directory / "OUT00000.TGA") == RgbWithPillow(kFlicDir / "flc_64x48.f02.png"));
  EXPECT_TRUE(RgbWithPillow(directory / "OUT00001.TGA") == RgbWithPillow(kFlicDir / "flc_64x48.f03.png"));
  EXPECT_FALSE(fs::exists(directory / "OUT00002.TGA"));
}

// Pillow compares pairs of pictures as RGB and prints one line per pair.
constexpr const char* kComparePairs = R"(
import sys
from PIL import Image
args = sys.argv[1:]
for a, b in zip(args[0::2], args[1::2]):
    same = Image.open(a).convert('RGB').tobytes() == Image.open(b).convert('RGB').tobytes()
    print(a, 'OK' if same else 'DIFFERENT')
)";

TEST(FlicFramesProgramTest, EveryFixtureFrameConvertsToItsReference) {
  struct Fixture {
    const char* Name;
    const char* Extension;
    int Frames;
  };
  const Fixture fixtures[] = {
      {"fli_320x200", "fli", 5}, {"flc_64x48", "flc", 5},     {"flc_odd_301x9", "flc", 4},
      {"flc_one_frame", "flc", 1}, {"flc_reader_extras", "flc", 4}, {"flx_64x48", "flx", 4},
      {"flx_wide_300x6", "flx", 3}, {"flx_copy_32x8", "flx", 3}, {"flh_64x48", "flh", 4},
      {"flh_wide_300x5", "flh", 3}, {"flt_64x48", "flt", 4},   {"flt_wide_300x4", "flt", 3},
  };
  TempDir directory;
  // The script goes in through -c, so the pairs begin at sys.argv[1]. One Python run compares the
  // stills of all fixtures.
  std::vector<std::string> pairs{"-c", kComparePairs};
  int expected = 0;
  for (const Fixture& fixture : fixtures) {
    const std::string file = std::string(fixture.Name) + "." + fixture.Extension;
    const fs::path run = directory / fixture.Name;
    // Each run numbers its stills from 00000 again, so fixtures sharing a directory would
    // overwrite each other's output.
    fs::create_directory(run);
    fs::copy_file(kFlicDir / file, run / file);
    const ProgramResult convert = RunProgram(QOR_BINARY, {file, "/FT", "/B24", "/Q"}, run);
    ASSERT_EQ(convert.ExitCode, 0) << file << ": " << convert.Err;
    for (int frame = 0; frame < fixture.Frames; ++frame) {
      // One appended digit is enough because no fixture has more than five frames. Still 0 is
      // paired with reference .f01.
      pairs.push_back((run / ("OUT0000" + std::to_string(frame) + ".TGA")).string());
      pairs.push_back((kFlicDir / (std::string(fixture.Name) + ".f0" + std::to_string(frame + 1) + ".png")).string());
      ++expected;
    }
  }
  const ProgramResult check = RunProgram(PYTHON_BINARY, pairs);
  ASSERT_EQ(check.ExitCode, 0) << check.Err;
  const std::vector<std::string> lines = Lines(check.Out);
  // The loop below passes on empty output, so the count is what shows that each pair was compared.
  EXPECT_EQ(lines.size(), static_cast<size_t>(expected));
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with(" OK")) << line;
}

// A 24-bit Targa of red, green, blue bytes given top row first.
std::string TargaOfRgb(uint32_t width, uint32_t height, const std::string& rgb) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;
  // Targa stores blue first, so each pixel is turned round. The string must hold whole pixels, as
  // the loop reads three bytes at each step.
  for (size_t p = 0; p < rgb.size(); p += 3) bytes += {rgb[p + 2], rgb[p + 1], rgb[p]};
  return bytes;
}

// Up to 200 colours whose components are multiples of 8: every variant keeps
// them exactly, the 15-bit ones and the 6-bit palette of an FLI included.
std::string Colour(uint32_t index) {
  // Index 200 wraps to the colour of index 0, so a frame fits a 256-entry palette without merging
  // colours. Index 1 gives 8, 40, 104.
  index %= 200;
  return {static_cast<char>(index * 8 % 256), static_cast<char>(index * 40 % 256 & 0xF8),
          static_cast<char>((index * 96 + 8) % 256 & 0xF8)};
}

// Bands, then frames that change a block, nothing, and most of the picture.
std::vector<std::string> Frames(uint32_t width, uint32_t height) {
  // A seed taken from the size makes the frames the same in every run, so a failure can be
  // repeated.
  std::mt19937 random(width * height);
  std::string picture;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) picture += Colour(y / 3 + x / 4 * 7);
  std::vector<std::string> frames{picture};
  // The block covers columns 3 to 10 and rows 2 to 5, so the picture must be at least 11 wide and
  // 6 high.
  for (uint32_t y = 2; y < 6; ++y)
    for (uint32_t x = 3; x < 11; ++x) picture.replace((size_t{y} * width + x) * 3, 3, Colour(random()));
  frames.push_back(picture);
  frames.push_back(picture);
  // The first three quarters get random colours: at 33 x 10 that is 990 / 4 * 3 = 741 bytes, or
  // 247 whole pixels of 330.
  for (size_t p = 0; p < picture.size() / 4 * 3; p += 3) picture.replace(p, 3, Colour(random()));
  frames.push_back(picture);
  return frames;
}

// One variant to write. Size and options lead qor to it, and FileName is the name under which the
// second run looks for the result. With no options, 320 x 200 gives an FLI and 33 x 10 an FLC.
struct WrittenCase {
  const char* Label;
  uint32_t Width, Height;
  std::vector<std::string> Options;
  const char* FileName;
};

TEST(FlicFramesProgramTest, FlicsQorWritesReadBackAsTheirInputs) {
  const WrittenCase cases[] = {
      {"FLI", 320, 200, {}, "ANIM.FLI"},
      {"FLC", 33, 10, {}, "ANIM.FLC"},
      {"FLH", 33, 10, {"/B16"}, "ANIM.FLH"},
      {"FLX", 33, 10, {"/B16", "/FLX"}, "ANIM.FLX"},
      {"FLT", 33, 10, {"/B24"}, "ANIM.FLT"},
  };
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TempDir directory;
    const std::vector<std::string> frames = Frames(c.Width, c.Height);
    // The inputs get a directory of their own, apart from the flic and the stills that the two
    // runs write.
    fs::create_directory(directory / "in");
    for (size_t i = 0; i < frames.size(); ++i)
      WriteFileBytes(directory / "in" / ("f" + std::to_string(i) + ".tga"), TargaOfRgb(c.Width, c.Height, frames[i]));
    std::vector<std::string> arguments{"in/*.tga", "/Q"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    const ProgramResult write = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(write.ExitCode, 0) << write.Err;

    const ProgramResult read = RunProgram(QOR_BINARY, {c.FileName, "/FT", "/B24", "/Q"}, directory.Path());
    // A failed run ends the whole test here, with the later variants untried; the label from
    // SCOPED_TRACE tells which one it was.
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    for (size_t i = 0; i < frames.size(); ++i) {
      const std::string name = "OUT0000" + std::to_string(i) + ".TGA";
      EXPECT_TRUE(RgbWithPillow(directory / name) == frames[i]) << name;
    }
  }
}

}  // namespace
