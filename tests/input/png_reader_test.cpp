#include "input/png_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/input_buffer.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/pillow.h"
#include "support/png_kinds.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

bool IsColourMappedKind(const std::string& name) {
  // Palette pictures without a transparent entry.
  return name == "palette1" || name == "palette2" || name == "palette4" || name == "palette8" ||
         name == "palette2_adam7" || name == "palette8_opaque_trns";
}

bool MayBeTransparent(const std::string& name) {
  return name.find("alpha") != std::string::npos || name.find("rgba") != std::string::npos ||
         (name.find("trns") != std::string::npos && !IsColourMappedKind(name));
}

std::string PngFile(const std::string& name) { return ReadFileBytes(PngKindsDirectory() / (name + ".png")); }

void PutBigEndian(std::string& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
}

// A chunk with its length and a correct CRC.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string chunk;
  PutBigEndian(chunk, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  chunk += body;
  PutBigEndian(chunk, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  return chunk;
}

// The signature and an IHDR chunk of an 8-bit RGB picture.
std::string HeaderOnly(uint32_t width, uint32_t height) {
  std::string header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header += std::string{8, 2, 0, 0, 0};
  return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header);
}

// The header, then image data for its first few rows only.
std::string HeaderAndSomeData(uint32_t width, uint32_t height) {
  std::array<Bytef, 64> packed{};
  uLongf packedSize = packed.size();
  const std::array<Bytef, 16> rows{};
  compress(packed.data(), &packedSize, rows.data(), rows.size());
  return HeaderOnly(width, height) + Chunk("IDAT", std::string(packed.begin(), packed.begin() + packedSize)) +
         Chunk("IEND", "");
}

std::string WithByteChanged(std::string file, size_t at) {
  file[at] = static_cast<char>(file[at] ^ 0x55);
  return file;
}

constexpr size_t kIhdrCrcOffset = 29;  // signature 8, length 4, type 4, data 13
// The first byte of compressed data after the zlib header of the first IDAT.
size_t FirstDeflateByte(const std::string& file) { return file.find("IDAT") + 6; }

class PngReaderTest : public ReaderTest {
 protected:
  PngReaderTest() : ReaderTest(ReadPng, "T.PNG") {}

  PictureShape ReadSize(const std::string& bytes) {
    WriteFileBytes(dir_ / "T.PNG", bytes);
    EXPECT_TRUE(OpenInputFile((dir_ / "T.PNG").string()));
    const PictureShape shape = ReadPngSize("T.PNG");
    CloseInputFile();
    return shape;
  }
};

// Every kind decodes to Pillow's pixels; palette pictures without transparent
// entries stay colour-mapped, and only pictures that may hold alpha are
// reported as maybe transparent.
TEST_F(PngReaderTest, EveryKindMatchesPillow) {
  ASSERT_GE(PngKinds().size(), 24u);
  for (const PngKind& kind : PngKinds()) {
    SCOPED_TRACE(kind.Name);
    ReadFile(PngKindsDirectory() / (kind.Name + ".png"));
    const bool colourMapped = IsColourMappedKind(kind.Name);
    EXPECT_EQ(read_.Layout, colourMapped ? kLayoutIndexed : kLayoutBgra);
    EXPECT_EQ(read_.Width, kind.Width);
    EXPECT_EQ(read_.Height, kind.Height);
    EXPECT_EQ(buffer_.BytesPerRow, static_cast<uint32_t>(kind.Width) * (colourMapped ? 1 : 4));
    EXPECT_TRUE(PictureRgba(buffer_, read_.Layout, palette_) == kind.Rgba) << "pixels differ from Pillow's";
    EXPECT_EQ(read_.MayBeTransparent, MayBeTransparent(kind.Name));
    FreePicture(buffer_);

    const PictureShape size = ReadSize(PngFile(kind.Name));
    EXPECT_EQ(size.Width, kind.Width);
    EXPECT_EQ(size.Height, kind.Height);
  }
}

TEST_F(PngReaderTest, PaletteEntriesTheFileDoesNotDefineKeepTheirColours) {
  // palette8_opaque_trns defines 6 entries.
  for (uint32_t i = 0; i < 256; ++i) palette_[i] = {static_cast<uint8_t>(i), 1, 2, 3};
  ReadFile(PngKindsDirectory() / "palette8_opaque_trns.png");
  EXPECT_EQ(palette_[5][3], 255);
  EXPECT_EQ(palette_[6], (std::array<uint8_t, 4>{6, 1, 2, 3}));
  EXPECT_EQ(palette_[255], (std::array<uint8_t, 4>{255, 1, 2, 3}));
}

TEST_F(PngReaderTest, SizeReaderNeedsTheHeaderOnly) {
  const PictureShape shape = ReadSize(HeaderOnly(640, 480));
  EXPECT_EQ(shape.Width, 640);
  EXPECT_EQ(shape.Height, 480);
}

struct BrokenCase {
  const char* Name;
  std::string File;
  std::string Message;  // between "ERROR: " and "Aborting."
};

TEST_F(PngReaderTest, BrokenFilesEndTheRunWithTheirMessage) {
  // Little memory, so the limits are small and quick to reach.
  SetAvailableMemoryForTest(uint64_t{64} << 20);
  const std::string good = PngFile("rgb8");
  const BrokenCase cases[] = {
      {"not PNG", "GIF89a" + std::string(200, '\0'), "Invalid PNG file."},
      {"damaged header", WithByteChanged(good, kIhdrCrcOffset), "T.PNG is a damaged PNG file (invalid chunk checksum)."},
      {"damaged image data", WithByteChanged(good, FirstDeflateByte(good)),
       "T.PNG is a damaged PNG file (IDAT stream error)."},
      {"cut in the image data", good.substr(0, good.size() - 30), "T.PNG ends early: File truncated?"},
      {"header only", HeaderOnly(5, 5), "T.PNG ends early: File truncated?"},
      // 64 MB hold no row of decoder buffers this wide.
      {"wider than the memory", HeaderOnly(4000000, 1), "T.PNG needs more memory than is available."},
      {"largest header", HeaderOnly(0x7FFFFFFF, 0x7FFFFFFF), "T.PNG needs more memory than is available."},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EXIT(ReadBytes(std::vector<uint8_t>(c.File.begin(), c.File.end())), testing::ExitedWithCode(1),
                EscapeRegex("\nERROR: " + c.Message + "\nAborting.\n"));
  }
}

TEST_F(PngReaderTest, PictureLargerThanTheMemoryGetsTheMemoryReport) {
  // Each side passes the decoder's limit; the whole picture does not fit.
  SetAvailableMemoryForTest(uint64_t{64} << 20);
  EXPECT_EXIT(ReadBytes([] {
                const std::string file = HeaderAndSomeData(10000, 10000);
                return std::vector<uint8_t>(file.begin(), file.end());
              }()),
              testing::ExitedWithCode(1), "Not enough memory for picture buffer");
}

// The whole program: every kind written as a 32-bit Targa, which Pillow reads
// back equal to its own decoding of the PNG. Files under 128 bytes are read
// too (grey1 is 99 bytes).
TEST(PngProgramTest, EveryKindWrittenAsTargaMatchesPillow) {
  for (const PngKind& kind : PngKinds()) {
    SCOPED_TRACE(kind.Name);
    TempDir directory;
    fs::copy_file(PngKindsDirectory() / (kind.Name + ".png"), directory / "X.PNG");
    const ProgramResult result = RunProgram(QOR_BINARY, {"X.PNG", "/FT", "/B32"}, directory.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    std::vector<std::string> lines = Lines(MaskElapsed(result.Out));
    ASSERT_GT(lines.size(), 2u);
    lines.erase(lines.begin(), lines.begin() + 2);  // the banner
    EXPECT_EQ(lines, (std::vector<std::string>{" (1 of 1) Reading X.PNG, 100%", "          Saving X.TGA, 100%",
                                               " (Time: # seconds.)Total time: # seconds."}));
    const PillowReading written = ReadRgbaWithPillow(directory / "X.TGA");
    EXPECT_EQ(written.Size, std::to_string(kind.Width) + " " + std::to_string(kind.Height));
    EXPECT_TRUE(written.Rgba == kind.Rgba) << "X.TGA differs from Pillow's reading of the PNG";
  }
}

// Colour-mapped PNGs keep their indices and palette through "/NM".
TEST(PngProgramTest, PalettePicturesKeepTheirPaletteWithNoRemap) {
  for (const char* name : {"palette1", "palette4", "palette2_adam7", "palette8"}) {
    SCOPED_TRACE(name);
    TempDir directory;
    fs::copy_file(PngKindsDirectory() / (std::string(name) + ".png"), directory / "X.PNG");
    const ProgramResult result = RunProgram(QOR_BINARY, {"X.PNG", "/FT", "/B8", "/NM"}, directory.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const PillowReading written = ReadRgbaWithPillow(directory / "X.TGA");
    EXPECT_EQ(written.Mode, "P");
    EXPECT_TRUE(written.Rgba == PngKindNamed(name).Rgba);
  }
}

struct ProgramErrorCase {
  const char* Name;
  std::string File;
  std::string Err;
};

// Broken files end the whole program with a message and exit code 1; an
// empty PNG is one of 0 bytes.
TEST(PngProgramTest, BrokenFilesEndTheRun) {
  const std::string good = PngFile("rgb8");
  const ProgramErrorCase cases[] = {
      {"empty", "", "\nERROR: X.PNG is empty.\nAborting.\n"},
      {"not PNG", std::string(300, 'x'), "\nERROR: Invalid PNG file.\nAborting.\n"},
      {"damaged", WithByteChanged(good, kIhdrCrcOffset),
       "\nERROR: X.PNG is a damaged PNG file (invalid chunk checksum).\nAborting.\n"},
      {"rows missing", HeaderAndSomeData(13, 11),
       "\nERROR: X.PNG is a damaged PNG file (IDAT stream too short).\nAborting.\n"},
      {"cut", good.substr(0, good.size() - 30), "\nERROR: X.PNG ends early: File truncated?\nAborting.\n"},
      {"largest header", HeaderOnly(0x7FFFFFFF, 0x7FFFFFFF),
       "\nERROR: X.PNG needs more memory than is available.\nAborting.\n"},
  };
  for (const ProgramErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir directory;
    WriteFileBytes(directory / "X.PNG", c.File);
    const ProgramResult result = RunProgram(QOR_BINARY, {"X.PNG", "/FT", "/R8,8"}, directory.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_FALSE(fs::exists(directory / "X.TGA"));
  }
}

// A wildcard picks up PNG files by their extension, in name order.
TEST(PngProgramTest, WildcardPicksUpPngFiles) {
  TempDir directory;
  fs::create_directory(directory / "frames");
  fs::copy_file(PngKindsDirectory() / "rgb8.png", directory / "frames" / "B.png");
  fs::copy_file(PngKindsDirectory() / "grey8.png", directory / "frames" / "A.png");
  const ProgramResult result = RunProgram(QOR_BINARY, {"frames/*.*", "/FT", "/OPICT"}, directory.Path());
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_TRUE(ReadRgbaWithPillow(directory / "PICT0000.TGA").Rgba == PngKindNamed("grey8").Rgba);
  EXPECT_TRUE(ReadRgbaWithPillow(directory / "PICT0001.TGA").Rgba == PngKindNamed("rgb8").Rgba);
}

}  // namespace
