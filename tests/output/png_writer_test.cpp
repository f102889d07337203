#include "output/png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pillow.h"
#include "support/png_kinds.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

struct RowCase {
  const char* Name;
  uint32_t BytesPerPixel;
  Bytes Frame;
  int32_t Left;
  int32_t Right;
  Bytes Expected;
};

// One row of three pixels, 1, 3, 3 or 4 bytes each in the file; columns
// outside the drawn span are zero pixels, 16-bit output widens each 5-bit
// channel to 8 bits by repeating its top bits.
TEST(PngRowTest, ConvertsTheDrawnSpanToTheStoredForm) {
  const Bytes bgra = {10, 20, 30, 40, 255, 128, 7, 200, 1, 2, 3, 4};
  const RowCase cases[] = {
      {"indices", 1, {5, 6, 7}, 0, 2, {5, 6, 7}},
      {"indices, middle only", 1, {5, 6, 7}, 1, 1, {0, 6, 0}},
      {"nothing drawn", 3, bgra, 1, 0, Bytes(9, 0)},
      {"rgb", 3, bgra, 0, 2, {30, 20, 10, 7, 128, 255, 3, 2, 1}},
      {"rgba, last two", 4, bgra, 1, 2, {0, 0, 0, 0, 7, 128, 255, 200, 3, 2, 1, 4}},
      // 255 -> 31 -> 255, 128 -> 16 -> 132, 7 -> 0 -> 0, 10 -> 1 -> 8, 20 -> 2 -> 16, 30 -> 3 -> 24
      {"15-bit widened", 2, bgra, 0, 1, {24, 16, 8, 0, 132, 255, 0, 0, 0}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes out(c.Expected.size(), 0xEE);
    ConvertPngRow(c.Frame.data(), c.BytesPerPixel, c.Left, c.Right, out);
    EXPECT_EQ(out, c.Expected);
  }
}

// Runs qor on a copy of a PNG kind named X.PNG; the transcript without the banner.
std::vector<std::string> RunOn(const TempDir& directory, const std::string& kind,
                               const std::vector<std::string>& options) {
  if (!fs::exists(directory / "X.PNG")) fs::copy_file(PngKindsDirectory() / (kind + ".png"), directory / "X.PNG");
  std::vector<std::string> arguments = {"X.PNG"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ProgramResult result = RunProgram(QOR_BINARY, arguments, directory.Path());
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  std::vector<std::string> lines = Lines(MaskElapsed(result.Out));
  if (lines.size() > 2) lines.erase(lines.begin(), lines.begin() + 2);
  return lines;
}

std::string Widened15(const std::string& rgba) {
  std::string widened = rgba;
  for (size_t i = 0; i < widened.size(); ++i) {
    if (i % 4 == 3) {
      widened[i] = static_cast<char>(255);
      continue;
    }
    const auto top = static_cast<uint8_t>(static_cast<uint8_t>(widened[i]) >> 3);
    widened[i] = static_cast<char>((top << 3) | (top >> 2));
  }
  return widened;
}

struct DepthCase {
  const char* Kind;
  std::vector<std::string> Options;
  std::string Mode;      // Pillow's mode of the written PNG
  bool AsSource = true;  // Pillow's pixels equal the source's (else widened from 5 bits)
};

// Pillow reads each depth back as the pixels the frame held: 24 and 32 bits
// and kept palette pictures exactly, 16 bits with each channel cut to 5 bits
// and widened again.
TEST(PngWriterProgramTest, PillowReadsWhatEachDepthMeantToWrite) {
  const DepthCase cases[] = {
      {"rgb8", {"/FN"}, "RGB"},
      {"rgba8_adam7", {"/FN", "/B32"}, "RGBA"},
      {"palette8", {"/FN", "/B8", "/NM"}, "P"},
      {"palette2_adam7", {"/FN", "/B8", "/NM"}, "P"},
      {"rgb16", {"/FN", "/B16"}, "RGB", false},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    TempDir directory;
    EXPECT_EQ(RunOn(directory, c.Kind, c.Options),
              (std::vector<std::string>{" (1 of 1) Reading X.PNG, 100%", "          Saving OUT00000.PNG, 100%",
                                        " (Time: # seconds.)Total time: # seconds."}));
    const PillowReading written = ReadRgbaWithPillow(directory / "OUT00000.PNG");
    const PngKind& source = PngKindNamed(c.Kind);
    EXPECT_EQ(written.Mode, c.Mode);
    EXPECT_EQ(written.Size, std::to_string(source.Width) + " " + std::to_string(source.Height));
    const std::string expected = c.AsSource ? source.Rgba : Widened15(source.Rgba);
    EXPECT_TRUE(written.Rgba == expected) << "OUT00000.PNG differs from the frame";
  }
}

// A mapped 8-bit frame, and a frame larger than the picture drawn in it, come
// out as the Targa writer writes the same frame: same palette and indices,
// zero pixels (transparent at 32 bits) around the drawn part.
TEST(PngWriterProgramTest, FramesMatchTheTargaOfTheSameRun) {
  const std::vector<std::vector<std::string>> runs = {
      {"/B8", "/DF"},
      {"/B8", "/G"},
      {"/B32", "/R20,16"},
      {"/B24", "/R9,7"},
  };
  for (const std::vector<std::string>& options : runs) {
    SCOPED_TRACE(options[0] + " " + options[1]);
    TempDir directory;
    std::vector<std::string> png = options;
    png.push_back("/FN");
    std::vector<std::string> targa = options;
    targa.push_back("/FT");
    RunOn(directory, "rgba8", png);
    RunOn(directory, "rgba8", targa);
    const PillowReading written = ReadRgbaWithPillow(directory / "OUT00000.PNG");
    const PillowReading reference = ReadRgbaWithPillow(directory / "X.TGA");
    EXPECT_EQ(written.Mode, options[0] == "/B8" ? "P" : options[0] == "/B32" ? "RGBA" : "RGB");
    EXPECT_EQ(written.Size, reference.Size);
    EXPECT_TRUE(written.Rgba == reference.Rgba) << "the PNG and the Targa differ";
  }
}

// Compression level 6 shows in the zlib header of the image data (0x78 0x9C),
// and a run of several frames names them like the other still writers.
TEST(PngWriterProgramTest, NamesFramesAndCompressesAtLevelSix) {
  TempDir directory;
  fs::copy_file(PngKindsDirectory() / "rgb8.png", directory / "A.PNG");
  fs::copy_file(PngKindsDirectory() / "grey8.png", directory / "B.PNG");
  const ProgramResult result = RunProgram(QOR_BINARY, {"*.PNG", "/FN", "/OSTILL"}, directory.Path());
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_TRUE(ReadRgbaWithPillow(directory / "STIL0000.PNG").Rgba == PngKindNamed("rgb8").Rgba);
  EXPECT_TRUE(ReadRgbaWithPillow(directory / "STIL0001.PNG").Rgba == PngKindNamed("grey8").Rgba);
  const std::string file = ReadFileBytes(directory / "STIL0000.PNG");
  const size_t idat = file.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  EXPECT_EQ(file.substr(idat + 4, 2), "\x78\x9C");
}

}  // namespace
