// Whole runs of qor that make palettes: 8-bit Targa files read back by
// Pillow, MAP files written and read again, the scan step, and "/NM".
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Colour {
  uint8_t Red, Green, Blue;
};

// An uncompressed 24-bit Targa, top row first.
std::string TargaFile(uint32_t width, uint32_t height, const std::vector<Colour>& pixels) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;
  for (const Colour& c : pixels) bytes += {static_cast<char>(c.Blue), static_cast<char>(c.Green), static_cast<char>(c.Red)};
  return bytes;
}

// A colour-mapped Targa (type 1) with a 256-entry 24-bit map, top row first.
std::string MappedTargaFile(uint32_t width, uint32_t height, const std::vector<Colour>& map,
                            const std::vector<uint8_t>& indices) {
  std::string bytes(18, '\0');
  bytes[1] = 1;
  bytes[2] = 1;
  bytes[5] = 0;
  bytes[6] = 1;  // 256 entries
  bytes[7] = 24;
  bytes[12] = static_cast<char>(width);
  bytes[14] = static_cast<char>(height);
  bytes[16] = 8;
  bytes[17] = 0x20;
  for (const Colour& c : map) bytes += {static_cast<char>(c.Blue), static_cast<char>(c.Green), static_cast<char>(c.Red)};
  for (uint8_t index : indices) bytes += static_cast<char>(index);
  return bytes;
}

constexpr uint32_t kWidth = 33;
constexpr uint32_t kHeight = 17;

std::vector<Colour> RandomPixels(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Colour> pixels;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i)
    pixels.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
  return pixels;
}

// 200 colours whose components are multiples of 4, each used a few times.
std::vector<Colour> FewColourPixels() {
  std::mt19937 random(7);
  std::vector<Colour> colours;
  for (int i = 0; i < 200; ++i)
    colours.push_back({static_cast<uint8_t>(random() % 64 * 4), static_cast<uint8_t>(random() % 64 * 4),
                       static_cast<uint8_t>(random() % 64 * 4)});
  std::vector<Colour> pixels;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) pixels.push_back(colours[(i * 37) % colours.size()]);
  return pixels;
}

// Pillow's view of an 8-bit Targa against a MAP file: "P" when the picture is
// colour-mapped, the number of colour-map entries that differ from the MAP
// lines, and the number of pixels whose colour is not the MAP colour of the
// pixel's index.
constexpr const char* kPaletteCheck = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1])
lines = open(sys.argv[2], 'rb').read().split(b'\r\n')[:256]
palette = [tuple(int(v) for v in line.split(b' ')) for line in lines]
colour_map = image.getpalette()
entries = [tuple(colour_map[3 * i:3 * i + 3]) for i in range(256)]
rgb = image.convert('RGB')
wrong = sum(1 for index, colour in zip(image.getdata(), rgb.getdata()) if palette[index] != colour)
print(image.mode, sum(1 for a, b in zip(entries, palette) if a != b), wrong)
)";

// The number of pixels that differ between two pictures, as Pillow reads them.
constexpr const char* kCompare = R"(
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert('RGB')
b = Image.open(sys.argv[2]).convert('RGB')
print(sum(1 for p, q in zip(a.getdata(), b.getdata()) if p != q) if a.size == b.size else 'size')
)";

class ColourRunTest : public testing::Test {
 protected:
  ProgramResult Qor(const std::vector<std::string>& arguments) {
    ProgramResult result = RunProgram(QOR_BINARY, arguments, directory_.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return result;
  }
  std::string Python(const char* script, const std::vector<std::string>& files) {
    std::vector<std::string> arguments = {"-c", script};
    for (const std::string& file : files) arguments.push_back((directory_ / file).string());
    const ProgramResult result = RunProgram(PYTHON_BINARY, arguments);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return result.Out;
  }
  std::string Read(const std::string& name) { return ReadFileBytes(directory_ / name); }

  TempDir directory_;
};

TEST_F(ColourRunTest, EightBitTargaHoldsThePaletteAndItsIndices) {
  WriteFileBytes(directory_ / "pic.tga", TargaFile(kWidth, kHeight, RandomPixels(1)));
  Qor({"pic.tga", "/FM", "/OPAL"});  // the same palette, made by the run-wide pass
  Qor({"pic.tga", "/FT", "/B8", "/OOUT.TGA"});
  EXPECT_EQ(Python(kPaletteCheck, {"OUT.TGA", "PAL.MAP"}), "P 0 0\n");
}

TEST_F(ColourRunTest, FewColoursInSixBitsComeOutUnchanged) {
  WriteFileBytes(directory_ / "pic.tga", TargaFile(kWidth, kHeight, FewColourPixels()));
  Qor({"pic.tga", "/FT", "/B8", "/OOUT.TGA"});
  EXPECT_EQ(Python(kCompare, {"pic.tga", "OUT.TGA"}), "0\n");
}

TEST_F(ColourRunTest, MapFileWrittenAndReadBackGivesTheSameColours) {
  WriteFileBytes(directory_ / "pic.tga", TargaFile(kWidth, kHeight, FewColourPixels()));
  Qor({"pic.tga", "/FM", "/OA"});
  const ProgramResult again = Qor({"pic.tga", "/UA.MAP", "/FM", "/OB"});
  EXPECT_EQ(MaskElapsed(again.Out).substr(again.Out.find("Saving")), "Saving B.MAP\nTotal time: # seconds.\n");
  EXPECT_EQ(Read("B.MAP"), Read("A.MAP"));

  // Frames map through the file's palette like through their own.
  Qor({"pic.tga", "/UA.MAP", "/FT", "/B8", "/OOUT.TGA"});
  EXPECT_EQ(Python(kCompare, {"pic.tga", "OUT.TGA"}), "0\n");
  EXPECT_EQ(Python(kPaletteCheck, {"OUT.TGA", "A.MAP"}), "P 0 0\n");
}

TEST_F(ColourRunTest, ScanStepThreeScansFramesOneFourSevenAndTen) {
  for (int i = 0; i < 10; ++i)
    WriteFileBytes(directory_ / ("p" + std::to_string(i) + ".tga"), TargaFile(kWidth, kHeight, RandomPixels(i)));
  const ProgramResult result = Qor({"p*.tga", "/C3", "/FM"});
  EXPECT_EQ(MaskElapsed(result.Out.substr(result.Out.find("Creating"))),
            "Creating palette...\n"
            " (01 of 10) Reading p0.tga, 100%\n"
            "            Scanning, 100%\n"
            " (04 of 10) Reading p3.tga, 100%\n"
            "            Scanning, 100%\n"
            " (07 of 10) Reading p6.tga, 100%\n"
            "            Scanning, 100%\n"
            " (10 of 10) Reading p9.tga, 100%\n"
            "            Scanning, 100%\n"
            "Created palette, time: # seconds.\n"
            "Saving PALETTE.MAP\n"
            "Total time: # seconds.\n");
}

// "/NM": the first picture's own colour map is the palette.
TEST_F(ColourRunTest, KeptIndicesTakeThePictureColourMap) {
  std::vector<Colour> map;
  for (int i = 0; i < 256; ++i)
    map.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
  std::vector<uint8_t> indices;
  for (int i = 0; i < 8 * 4; ++i) indices.push_back(static_cast<uint8_t>(i * 5));
  WriteFileBytes(directory_ / "mapped.tga", MappedTargaFile(8, 4, map, indices));
  Qor({"mapped.tga", "/NM", "/FM", "/OPAL"});
  std::string expected;
  for (const Colour& c : map)
    expected += std::to_string(c.Red) + " " + std::to_string(c.Green) + " " + std::to_string(c.Blue) + "\r\n";
  EXPECT_EQ(Read("PAL.MAP"), expected);
}

TEST_F(ColourRunTest, BrokenPaletteFileEndsTheRunWithItsMessage) {
  WriteFileBytes(directory_ / "pic.tga", TargaFile(kWidth, kHeight, RandomPixels(3)));
  WriteFileBytes(directory_ / "BAD.COL", std::string(100, '\0'));
  const ProgramResult result = RunProgram(QOR_BINARY, {"pic.tga", "/UBAD.COL", "/FM"}, directory_.Path());
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Err, "\nERROR: Invalid or nonexistant palette file \"BAD.COL\".\nAborting.\n");
  EXPECT_FALSE(fs::exists(directory_ / "PALETTE.MAP"));
}

}  // namespace
