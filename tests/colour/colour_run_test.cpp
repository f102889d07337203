// Whole runs of qor that make palettes: 8-bit Targa files read back by
// Pillow, MAP files written and read again, the scan step, "/NM", and the
// refined palette of "/HQ".
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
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

// A smooth picture of a few thousand colours with some noise, as photographs
// have; `shift` moves it, as a panning camera would.
std::vector<Colour> PhotoLikePixels(uint32_t shift) {
  std::mt19937 random(shift);
  std::vector<Colour> pixels;
  for (uint32_t y = 0; y < 48; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t u = x + shift;
      const int noise = static_cast<int>(random() % 9);
      pixels.push_back({static_cast<uint8_t>(u * 3 + noise), static_cast<uint8_t>(y * 5 + (u * y) % 17),
                        static_cast<uint8_t>(255 - u * 2 - y * 2 + noise)});
    }
  }
  return pixels;
}

// 256 colours, each in a bin of its own (no two share the six high bits of
// every component), some of them close neighbours; every colour used twice.
std::vector<Colour> ExactlyTwoHundredFiftySixColourPixels() {
  std::mt19937 random(11);
  std::vector<Colour> colours;
  std::set<uint32_t> bins;
  while (colours.size() < 256) {
    Colour c{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    if (colours.size() % 4 == 1) {  // a neighbour of the colour before, one bin up in red
      c = colours.back();
      c.Red = static_cast<uint8_t>(c.Red < 252 ? c.Red + 4 : c.Red - 4);
    }
    if (bins.insert(uint32_t{c.Red} >> 2 << 12 | uint32_t{c.Green} >> 2 << 6 | uint32_t{c.Blue} >> 2).second)
      colours.push_back(c);
  }
  std::vector<Colour> pixels;
  for (uint32_t i = 0; i < 32 * 16; ++i) pixels.push_back(colours[(i * 5) % 256]);
  return pixels;
}

// The output (a still, or the frames of a flic or animated GIF in order)
// against its source pictures as Pillow reads them: the first frame's mode, the
// total squared error of all pixels over red, green and blue, and the number
// of distinct colours.
constexpr const char* kSquaredError = R"(
import sys
from PIL import Image
out = Image.open(sys.argv[1])
mode = out.mode
total = 0
colours = set()
for frame, name in enumerate(sys.argv[2:]):
    out.seek(frame)
    a = out.convert('RGB')
    b = Image.open(name).convert('RGB')
    assert a.size == b.size
    for p, q in zip(a.getdata(), b.getdata()):
        total += sum((x - y) ** 2 for x, y in zip(p, q))
        colours.add(p)
print(mode, total, len(colours))
)";

struct ErrorReading {
  std::string Mode;
  uint64_t Total = 0;
  size_t Colours = 0;
};

class RefinedPaletteRunTest : public ColourRunTest {
 protected:
  void WritePictures(const std::vector<std::string>& names, std::vector<Colour> (*pixels)(uint32_t)) {
    for (size_t i = 0; i < names.size(); ++i)
      WriteFileBytes(directory_ / names[i], TargaFile(64, 48, pixels(static_cast<uint32_t>(7 * i))));
  }
  ErrorReading Error(const std::string& output, const std::vector<std::string>& sources) {
    std::vector<std::string> files = {output};
    files.insert(files.end(), sources.begin(), sources.end());
    std::istringstream words(Python(kSquaredError, files));
    ErrorReading reading;
    words >> reading.Mode >> reading.Total >> reading.Colours;
    return reading;
  }
  // Writes TREE... with `arguments` and NEAR... with them refined ("/HQ",
  // and no "/HQ0").
  void RunTreeAndRefined(const std::vector<std::string>& pictures, std::vector<std::string> options) {
    std::vector<std::string> arguments = pictures;
    arguments.push_back("/OTREE");
    arguments.insert(arguments.end(), options.begin(), options.end());
    Qor(arguments);
    std::erase(options, "/HQ0");
    options.push_back("/HQ");
    arguments = pictures;
    arguments.push_back("/ONEAR");
    arguments.insert(arguments.end(), options.begin(), options.end());
    Qor(arguments);
  }
};

// The 256 greys, one column each, in 8 rows: four greys to every bin.
std::vector<Colour> GreyRampPixels() {
  std::vector<Colour> pixels;
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 256; ++x) pixels.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(x), static_cast<uint8_t>(x)});
  return pixels;
}

// `perBin` colours in each of `bins` bins spread over the colour space
// (the octree's leaves can tell them apart no better than the bins), each
// colour used `uses` times, in a picture 64 pixels wide.
std::vector<Colour> CrowdedPixels(uint32_t bins, uint32_t perBin, uint32_t uses) {
  std::mt19937 random(13);
  std::vector<Colour> colours;
  for (uint32_t bin = 0; bin < bins; ++bin) {
    const Colour corner{static_cast<uint8_t>(random() % 64 * 4), static_cast<uint8_t>(random() % 64 * 4),
                        static_cast<uint8_t>(random() % 64 * 4)};
    for (uint32_t k = 0; k < perBin; ++k)  // distinct low bits inside the bin
      colours.push_back({static_cast<uint8_t>(corner.Red + (k & 3)), static_cast<uint8_t>(corner.Green + (k >> 2 & 3)),
                         static_cast<uint8_t>(corner.Blue + (k >> 4 & 3))});
  }
  std::vector<Colour> pixels;
  for (uint32_t i = 0; i < colours.size() * uses; ++i) pixels.push_back(colours[(i * 7) % colours.size()]);
  while (pixels.size() % 64 != 0) pixels.push_back(colours[0]);
  return pixels;
}

// A run of no more colours than the palette holds is given exactly its
// colours, however closely they crowd: error diffusion then has no error to
// pass on.
TEST_F(RefinedPaletteRunTest, RunsOfAtMostTheLimitOfColoursComeOutExact) {
  struct Picture {
    const char* Name;
    uint32_t Width;
    std::vector<Colour> Pixels;
    size_t Colours;
  };
  const Picture pictures[] = {
      {"256 colours, a bin each", 32, ExactlyTwoHundredFiftySixColourPixels(), 256},
      {"the 256 greys", 256, GreyRampPixels(), 256},
      {"200 colours, four to a bin", 64, CrowdedPixels(50, 4, 3), 200},
  };
  // A palette of the run (the flic) and of the picture (the GIF).
  const std::vector<std::vector<std::string>> runs = {
      {"/HQ", "/OA"}, {"/HQ", "/DF", "/OB"}, {"/HQ", "/DS", "/OC"},
      {"/HQ", "/FG", "/OD"}, {"/HQ", "/FG", "/DF", "/OE"},
  };
  for (const Picture& picture : pictures) {
    WriteFileBytes(directory_ / "pic.tga",
                   TargaFile(picture.Width, static_cast<uint32_t>(picture.Pixels.size()) / picture.Width, picture.Pixels));
    for (const std::vector<std::string>& run : runs) {
      std::vector<std::string> arguments = {"pic.tga"};
      arguments.insert(arguments.end(), run.begin(), run.end());
      Qor(arguments);
      const std::string output = run.back().substr(2) + (run[1] == "/FG" ? ".GIF" : ".FLC");
      const ErrorReading reading = Error(output, {"pic.tga"});
      EXPECT_EQ(reading.Total, 0u) << picture.Name << " " << output;
      EXPECT_EQ(reading.Colours, picture.Colours) << picture.Name << " " << output;
    }
  }
}

// More colours than the limit, crowded into few bins, so the octree ends
// far below it: the palette is filled up to the limit and every entry is
// used, closer to the colours than the octree's palette.
TEST_F(RefinedPaletteRunTest, PaletteIsFilledUpToTheColourLimit) {
  WriteFileBytes(directory_ / "pic.tga", TargaFile(64, 60, CrowdedPixels(60, 64, 1)));
  struct Case {
    std::vector<std::string> Arguments;  // the output name is added
    std::string Output;
    size_t Colours;
  };
  const Case cases[] = {
      {{}, ".FLC", 256},
      {{"/M100"}, ".FLC", 100},
      {{"/FG"}, ".GIF", 256},
  };
  for (const Case& c : cases) {
    RunTreeAndRefined({"pic.tga"}, c.Arguments);
    const std::string label = c.Arguments.empty() ? "/HQ" : c.Arguments[0];
    const ErrorReading tree = Error("TREE" + c.Output, {"pic.tga"});
    const ErrorReading near = Error("NEAR" + c.Output, {"pic.tga"});
    EXPECT_LT(tree.Colours, 100u) << label;
    EXPECT_EQ(near.Colours, c.Colours) << label;
    EXPECT_LT(near.Total, tree.Total) << label;
  }
}

TEST_F(RefinedPaletteRunTest, RefinedPaletteLowersTheSquaredErrorOfTheOctreePalette) {
  WritePictures({"p1.tga", "p2.tga"}, PhotoLikePixels);
  struct Case {
    std::vector<std::string> Arguments;  // the output name is added
    std::string Extension;
    std::vector<std::string> Sources;
    bool FewColours;
  };
  const Case cases[] = {
      {{"p*.tga"}, ".FLC", {"p1.tga", "p2.tga"}, false},         // one palette for the run
      {{"p1.tga", "/FG"}, ".GIF", {"p1.tga"}, false},            // the picture's own palette
      {{"p*.tga", "/M16"}, ".FLC", {"p1.tga", "p2.tga"}, true},  // fewer colours
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.Arguments;
    arguments.push_back("/OTREE");
    Qor(arguments);
    arguments.back() = "/ONEAR";
    arguments.push_back("/HQ");
    Qor(arguments);
    const ErrorReading tree = Error("TREE" + c.Extension, c.Sources);
    const ErrorReading near = Error("NEAR" + c.Extension, c.Sources);
    EXPECT_GT(tree.Colours, c.FewColours ? 10u : 200u);
    // The refinement earns its time: well below the octree's error.
    EXPECT_LT(near.Total, tree.Total * 3 / 4) << arguments[1] << " " << near.Total << " " << tree.Total;
    // With /M16 the octree's entries (16 and the twenty standard colours)
    // already pass the limit: their number stays.
    if (c.FewColours) {
      EXPECT_LE(near.Colours, 36u);
    }
  }
}

TEST_F(RefinedPaletteRunTest, TwoRunsGiveTheSameBytes) {
  WritePictures({"p1.tga", "p2.tga"}, PhotoLikePixels);
  for (const char* name : {"/OAAAA", "/OBBBB"}) {
    Qor({"p*.tga", "/HQ", "/FM", name});
    Qor({"p*.tga", "/HQ", "/DF", "/FG", name});
  }
  EXPECT_EQ(Read("AAAA.MAP"), Read("BBBB.MAP"));
  EXPECT_EQ(Read("AAAA0000.GIF"), Read("BBBB0000.GIF"));
  EXPECT_EQ(Read("AAAA0001.GIF"), Read("BBBB0001.GIF"));
}

// Every dither and every 8-bit writer takes the refined palette, and comes
// closer to the source than without it.
TEST_F(RefinedPaletteRunTest, EveryDitherAndWriterTakesTheRefinedPalette) {
  WritePictures({"p1.tga", "p2.tga"}, PhotoLikePixels);
  struct Case {
    std::vector<std::string> Arguments;
    std::string Output;  // after "/O" and the name; the frames of both pictures, or the first picture's still
  };
  const Case cases[] = {
      {{"/FG"}, "0000.GIF"},
      {{"/FG", "/DF"}, "0000.GIF"},
      {{"/FG", "/DS"}, "0000.GIF"},
      {{"/FG", "/DO"}, "0000.GIF"},
      {{"/FG", "/DR"}, "0000.GIF"},
      {{"/FG", "/PO", "/DF"}, "0000.GIF"},
      {{"/FN", "/B8", "/DS"}, "0000.PNG"},
      {{"/FA", "/DF", "/HQ0"}, ".GIF"},  // an animated GIF refines unless /HQ0
      {{"/DO"}, ".FLC"},
  };
  for (const Case& c : cases) {
    RunTreeAndRefined({"p*.tga"}, c.Arguments);
    const bool animation = c.Output[0] == '.';
    const std::vector<std::string> sources =
        animation ? std::vector<std::string>{"p1.tga", "p2.tga"} : std::vector<std::string>{"p1.tga"};
    const ErrorReading tree = Error("TREE" + c.Output, sources);
    const ErrorReading near = Error("NEAR" + c.Output, sources);
    EXPECT_EQ(near.Mode, "P") << c.Arguments.back();
    EXPECT_LT(near.Total, tree.Total) << c.Arguments.back();
  }
}

TEST_F(RefinedPaletteRunTest, FixedPalettesFilesAndTrueColourAreNotChanged) {
  WritePictures({"p1.tga", "p2.tga"}, PhotoLikePixels);
  Qor({"p*.tga", "/M40", "/FM", "/OPAL"});
  const std::vector<std::vector<std::string>> runs = {
      {"/G", "/DF"}, {"/332", "/DO"}, {"/UPAL.MAP", "/DF"}, {"/B16"}, {"/B24"}, {"/FT"},
  };
  for (const std::vector<std::string>& run : runs) {
    std::vector<std::string> arguments = {"p*.tga", "/OAXXX"};
    arguments.insert(arguments.end(), run.begin(), run.end());
    Qor(arguments);
    arguments[1] = "/OBXXX";
    arguments.push_back("/HQ");
    Qor(arguments);
    std::vector<std::string> outputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory_.Path()))
      if (entry.path().filename().string()[0] == 'A') outputs.push_back(entry.path().filename().string());
    EXPECT_FALSE(outputs.empty()) << run[0];
    for (const std::string& name : outputs) {
      const std::string twin = "B" + name.substr(1);
      EXPECT_EQ(Read(name), Read(twin)) << run[0] << " " << name;
      fs::remove(directory_ / name);
      fs::remove(directory_ / twin);
    }
  }
}

}  // namespace
