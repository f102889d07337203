#include "input/targa_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPictureDir = fs::path(TEST_DATA_DIR) / "pictures";

using Bytes = std::vector<uint8_t>;

// A picture as the test compares it: rows top first, pixels red, green, blue, alpha.
struct RgbaPicture {
  uint32_t Width = 0;
  uint32_t Height = 0;
  Bytes Pixels;
};

// Pillow decodes every reference once into raw RGBA: "<width> <height>\n" then the pixels.
constexpr const char* kPillowToRgba = R"(
import sys
from PIL import Image
out = sys.argv[1]
for ref in sys.argv[2:]:
    im = Image.open(ref).convert('RGBA')
    name = ref.rsplit('/', 1)[-1].replace('.ref.png', '.rgba')
    with open(out + '/' + name, 'wb') as f:
        f.write(('%d %d\n' % im.size).encode() + im.tobytes())
)";

RgbaPicture ReadRgba(const fs::path& path) {
  const std::string bytes = ReadFileBytes(path);
  const size_t lineEnd = bytes.find('\n');
  RgbaPicture picture;
  picture.Width = static_cast<uint32_t>(std::stoul(bytes.substr(0, bytes.find(' '))));
  picture.Height = static_cast<uint32_t>(std::stoul(bytes.substr(bytes.find(' ') + 1, lineEnd)));
  picture.Pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(lineEnd) + 1, bytes.end());
  return picture;
}

// What the reader delivered, in the test's order: palette indices through
// `palette`, 4-byte pixels from blue, green, red, alpha.
RgbaPicture ToRgba(const PictureBuffer& buffer, int16_t layout, const InputColours& palette) {
  RgbaPicture picture;
  const uint32_t pixelBytes = layout == kLayoutIndexed ? 1 : 4;
  picture.Width = buffer.BytesPerRow / pixelBytes;
  picture.Height = buffer.RowCount;
  for (uint32_t y = 0; y < buffer.RowCount; ++y) {
    for (uint32_t x = 0; x < picture.Width; ++x) {
      const uint8_t* bgra = layout == kLayoutIndexed ? palette[buffer.Rows[y][x]].data()
                                                     : buffer.Rows[y] + 4 * x;
      picture.Pixels.insert(picture.Pixels.end(), {bgra[2], bgra[1], bgra[0], bgra[3]});
    }
  }
  return picture;
}

void ReadTargaFile(const fs::path& path, PictureBuffer& buffer, PictureRead& read, InputColours& palette) {
  ASSERT_TRUE(OpenInputFile(path.string())) << path;
  read = ReadTarga(path.filename().string(), buffer, palette);
  CloseInputFile();
}

class TargaReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    JobSettings.Quiet = true;
    StartInputBuffer();
  }
  void TearDown() override {
    if (buffer_.Rows != nullptr) FreePicture(buffer_);
    ReleaseInputBuffer();
    SetAvailableMemoryForTest(std::nullopt);
  }

  // Writes a hand-built file as T.TGA and reads it.
  void ReadBytes(const Bytes& file) {
    WriteFileBytes(dir_ / "T.TGA", std::string(file.begin(), file.end()));
    ReadTargaFile(dir_ / "T.TGA", buffer_, read_, palette_);
  }
  Bytes Row(uint32_t y) const {
    return Bytes(buffer_.Rows[y], buffer_.Rows[y] + buffer_.BytesPerRow);
  }

  TempDir dir_;
  PictureBuffer buffer_;
  PictureRead read_;
  InputColours palette_{};
};

// The 18 header bytes, then everything after them.
struct Header {
  uint8_t IdLength = 0;
  uint8_t MapType = 0;
  uint8_t ImageType = 2;
  uint16_t FirstIndex = 0;
  uint16_t MapLength = 0;
  uint8_t EntryBits = 0;
  uint16_t Width = 1;
  uint16_t Height = 1;
  uint8_t Depth = 24;
  uint8_t Descriptor = 0x20;  // top row first
};

Bytes TargaFile(const Header& h, const Bytes& rest = {}) {
  Bytes file = {h.IdLength, h.MapType, h.ImageType,
                static_cast<uint8_t>(h.FirstIndex), static_cast<uint8_t>(h.FirstIndex >> 8),
                static_cast<uint8_t>(h.MapLength), static_cast<uint8_t>(h.MapLength >> 8),
                h.EntryBits, 0, 0, 0, 0,
                static_cast<uint8_t>(h.Width), static_cast<uint8_t>(h.Width >> 8),
                static_cast<uint8_t>(h.Height), static_cast<uint8_t>(h.Height >> 8),
                h.Depth, h.Descriptor};
  file.insert(file.end(), rest.begin(), rest.end());
  return file;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Repeat(const Bytes& pixel, size_t times) {
  Bytes all;
  for (size_t i = 0; i < times; ++i) all.insert(all.end(), pixel.begin(), pixel.end());
  return all;
}

// Every Targa fixture against its reference, decoded by Pillow.
class TargaFixtureTest : public TargaReaderTest, public testing::WithParamInterface<const char*> {
 protected:
  static void SetUpTestSuite() {
    references_ = std::make_unique<TempDir>();
    std::vector<std::string> arguments = {"-c", kPillowToRgba, references_->Path().string()};
    for (const auto& entry : fs::directory_iterator(kPictureDir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("tga_") && name.ends_with(".ref.png")) arguments.push_back(entry.path().string());
    }
    const ProgramResult result = RunProgram(PYTHON_BINARY, arguments);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
  }
  static void TearDownTestSuite() { references_.reset(); }

  static std::unique_ptr<TempDir> references_;
};

std::unique_ptr<TempDir> TargaFixtureTest::references_;

TEST_P(TargaFixtureTest, MatchesReference) {
  const std::string name = GetParam();
  const RgbaPicture expected = ReadRgba(references_->Path() / (name + ".rgba"));
  ReadTargaFile(kPictureDir / (name + ".tga"), buffer_, read_, palette_);

  const bool colourMapped = name.starts_with("tga_t1_") || name.starts_with("tga_t9_");
  EXPECT_EQ(read_.Layout, colourMapped ? kLayoutIndexed : kLayoutBgra);
  EXPECT_EQ(read_.MayBeTransparent, name.find("_32_") != std::string::npos);
  EXPECT_EQ(read_.Width, static_cast<int32_t>(expected.Width));
  EXPECT_EQ(read_.Height, static_cast<int32_t>(expected.Height));
  const RgbaPicture actual = ToRgba(buffer_, read_.Layout, palette_);
  ASSERT_EQ(actual.Width, expected.Width);
  ASSERT_EQ(actual.Height, expected.Height);
  EXPECT_TRUE(actual.Pixels == expected.Pixels) << name << ": pixels differ from the reference";
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TargaFixtureTest,
    testing::Values("tga_t1_8_bu", "tga_t1_8_td_map16", "tga_t2_16_bu", "tga_t2_16_td", "tga_t2_24_bu",
                    "tga_t2_24_td_id", "tga_t2_32_td", "tga_t2_32_bu", "tga_t3_8_bu", "tga_t10_24_td",
                    "tga_t10_24_cross", "tga_t10_24_longrun", "tga_t10_16_bu", "tga_t10_32_bu",
                    "tga_t11_8_td", "tga_t11_size0", "tga_t9_8"),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

const Bytes kRed = {0, 0, 255};
const Bytes kBlue = {255, 0, 0};
const Bytes kRedPixel = {0, 0, 255, 255};
const Bytes kBluePixel = {255, 0, 0, 255};
const Bytes kNoPixel = {0, 0, 0, 0};

TEST_F(TargaReaderTest, RunCoversMoreThanOneFollowingRow) {
  // 2 wide, 3 rows: a run of 5 fills two rows and half the third.
  ReadBytes(TargaFile({.ImageType = 10, .Width = 2, .Height = 3},
                      Concat({{0x84}, kRed, {0x00}, kBlue})));
  EXPECT_EQ(Row(0), Repeat(kRedPixel, 2));
  EXPECT_EQ(Row(1), Repeat(kRedPixel, 2));
  EXPECT_EQ(Row(2), Concat({kRedPixel, kBluePixel}));
}

TEST_F(TargaReaderTest, Type9IsColourMappedWithRunPackets) {
  palette_[2] = {9, 9, 9, 9};
  // Bottom-up, 3 wide: a run of 4 crosses into the top row, then a literal pair.
  ReadBytes(TargaFile({.MapType = 1, .ImageType = 9, .MapLength = 2, .EntryBits = 24, .Width = 3,
                       .Height = 2, .Depth = 8, .Descriptor = 0},
                      Concat({{10, 20, 30, 40, 50, 60}, {0x83, 1}, {0x01, 0, 1}})));
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
  EXPECT_EQ(Row(1), (Bytes{1, 1, 1}));
  EXPECT_EQ(Row(0), (Bytes{1, 0, 1}));
  EXPECT_EQ(palette_[0], (std::array<uint8_t, 4>{10, 20, 30, 255}));
  EXPECT_EQ(palette_[1], (std::array<uint8_t, 4>{40, 50, 60, 255}));
  EXPECT_EQ(palette_[2], (std::array<uint8_t, 4>{9, 9, 9, 9}));
}

TEST_F(TargaReaderTest, MapEntriesPast255AreConsumedAndIgnored) {
  palette_.fill({7, 7, 7, 7});
  Bytes map;
  for (uint8_t i = 0; i < 10; ++i) map.insert(map.end(), {i, i, i});
  ReadBytes(TargaFile({.MapType = 1, .ImageType = 1, .FirstIndex = 250, .MapLength = 10, .EntryBits = 24,
                       .Width = 2, .Depth = 8},
                      Concat({map, {251, 255}})));
  EXPECT_EQ(Row(0), (Bytes{251, 255}));
  EXPECT_EQ(palette_[249], (std::array<uint8_t, 4>{7, 7, 7, 7}));
  EXPECT_EQ(palette_[250], (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(palette_[255], (std::array<uint8_t, 4>{5, 5, 5, 255}));
}

TEST_F(TargaReaderTest, MapLongerThanOneBlockIsReadAcrossRefills) {
  // An ID field and a map of 22000 entries put the pixels past the first block.
  Bytes map;
  for (uint32_t i = 0; i < 22000; ++i) map.insert(map.end(), {uint8_t(i), uint8_t(i >> 8), 1});
  ReadBytes(TargaFile({.IdLength = 200, .MapType = 1, .ImageType = 1, .MapLength = 22000, .EntryBits = 24,
                       .Width = 3, .Depth = 8},
                      Concat({Bytes(200, 0xEE), map, {3, 2, 1}})));
  EXPECT_EQ(Row(0), (Bytes{3, 2, 1}));
  EXPECT_EQ(palette_[255], (std::array<uint8_t, 4>{255, 0, 1, 255}));
}

// ---------------------------------------------------------------------------
// Variants of the format checked against a decoder that is not ours.

// Where Debian's ffmpeg package puts it; it reads what Pillow does not
// (depth 15, 15-bit and 32-bit colour map entries, packets across row ends).
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

enum class Decoder { Pillow, Ffmpeg };

// Pillow writes grey + alpha pictures, plain and run-length encoded, bottom-up:
// the third row repeats one pixel so that it is stored as a run packet.
constexpr const char* kPillowWritesGreyAlpha = R"(
import sys
from PIL import Image
im = Image.new('LA', (5, 3))
im.putdata([(0, 255), (10, 0), (200, 128), (50, 50), (255, 1),
            (60, 60), (70, 0), (80, 254), (90, 90), (100, 100),
            (33, 77), (33, 77), (33, 77), (33, 77), (33, 77)])
im.save(sys.argv[1] + '/la.tga')
im.save(sys.argv[1] + '/la_rle.tga', rle=True)
)";

// RGBA, top row first, as the other decoder gives it.
std::string DecodeIndependently(const fs::path& path, Decoder decoder) {
  if (decoder == Decoder::Pillow) return ReadRgbaWithPillow(path).Rgba;
  const ProgramResult result =
      RunProgram(kFfmpeg, {"-v", "error", "-i", path.string(), "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  return result.Out;
}

// The other decoders spread 5-bit channels over 0 to 255 (31 becomes 255);
// ours takes 8 times the value (31 becomes 248). Both keep the 5 bits on top.
std::string FiveBitChannels(std::string rgba) {
  for (size_t i = 0; i < rgba.size(); ++i) {
    if (i % 4 != 3) rgba[i] = static_cast<char>(rgba[i] & 0xF8);
  }
  return rgba;
}

struct VariantCase {
  const char* Name;
  Bytes File;                // empty: the Pillow-written file of that name
  Decoder Other;
  bool FiveBits = false;     // the colours come from 5-bit channels
  bool Transparent = false;  // pixels may carry alpha, so the read may be transparent
};

class TargaVariantTest : public TargaReaderTest, public testing::WithParamInterface<VariantCase> {
 protected:
  static void SetUpTestSuite() {
    written_ = std::make_unique<TempDir>();
    const ProgramResult result =
        RunProgram(PYTHON_BINARY, {"-c", kPillowWritesGreyAlpha, written_->Path().string()});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
  }
  static void TearDownTestSuite() { written_.reset(); }

  static std::unique_ptr<TempDir> written_;
};

std::unique_ptr<TempDir> TargaVariantTest::written_;

TEST_P(TargaVariantTest, MatchesTheOtherDecoder) {
  const VariantCase& c = GetParam();
  fs::path path = dir_ / "T.TGA";
  if (c.File.empty()) {
    path = written_->Path() / (std::string(c.Name) + ".tga");
  } else {
    WriteFileBytes(path, std::string(c.File.begin(), c.File.end()));
  }
  std::string expected = DecodeIndependently(path, c.Other);
  if (c.FiveBits) expected = FiveBitChannels(expected);

  ReadTargaFile(path, buffer_, read_, palette_);
  const RgbaPicture actual = ToRgba(buffer_, read_.Layout, palette_);
  ASSERT_EQ(size_t{actual.Width} * actual.Height * 4, expected.size());
  EXPECT_EQ(std::string(actual.Pixels.begin(), actual.Pixels.end()), expected);
  EXPECT_EQ(read_.MayBeTransparent, c.Transparent);
}

// Three stored rows of three pixels each, in file order.
const Bytes kRgbRows = {1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                        19, 20, 21, 22, 23, 24, 25, 26, 27};
// 5-5-5 words with bit 15 set on some of them, which changes nothing.
const Bytes kWordRows = {0xFF, 0x7F, 0x1F, 0x80, 0xE0, 0x03,  0x00, 0xFC, 0x21, 0x84, 0x42, 0x08};
// Colour map entries 0 to 3 in each size, and indices that use them all.
const Bytes kMap15 = {0xFF, 0xFF, 0x1F, 0x00, 0xE0, 0x83, 0x00, 0x7C};
const Bytes kMap32 = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 1, 2, 3, 4};
const Bytes kIndexRows = {0, 1, 2, 3, 3, 2, 1, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, TargaVariantTest,
    testing::Values(
        // Grey byte, then alpha byte; alpha 0 keeps the grey level, run-length or not.
        VariantCase{"la", {}, Decoder::Pillow, false, true},
        VariantCase{"la_rle", {}, Decoder::Pillow, false, true},
        // Descriptor bit 4: each stored row starts at the right edge.
        VariantCase{"RightToLeftBottomUp", TargaFile({.Width = 3, .Height = 3, .Descriptor = 0x10}, kRgbRows),
                    Decoder::Pillow},
        VariantCase{"RightToLeftTopDown", TargaFile({.Width = 3, .Height = 3, .Descriptor = 0x30}, kRgbRows),
                    Decoder::Pillow},
        // Packets that run across row ends, also over a whole row, are turned
        // with their rows (Pillow refuses packets that cross a row end).
        VariantCase{"RightToLeftRunLength",
                    TargaFile({.ImageType = 10, .Width = 3, .Height = 4, .Descriptor = 0x10},
                              Concat({{0x01, 1, 2, 3, 4, 5, 6}, {0x85, 7, 8, 9}, {0x03},
                                      Bytes(kRgbRows.begin(), kRgbRows.begin() + 12)})),
                    Decoder::Ffmpeg},
        VariantCase{"RightToLeftColourMapped",
                    TargaFile({.MapType = 1, .ImageType = 1, .MapLength = 4, .EntryBits = 24, .Width = 4, .Height = 2,
                               .Depth = 8, .Descriptor = 0x30},
                              Concat({Bytes(kRgbRows.begin(), kRgbRows.begin() + 12), kIndexRows})),
                    Decoder::Pillow},
        // Depth 15: the 16-bit word without its attribute bit.
        VariantCase{"Depth15", TargaFile({.Width = 3, .Height = 2, .Depth = 15, .Descriptor = 0}, kWordRows),
                    Decoder::Ffmpeg, true},
        VariantCase{"Depth15RunLength",
                    TargaFile({.ImageType = 10, .Width = 3, .Height = 2, .Depth = 15},
                              Concat({{0x81, 0x21, 0x84}, {0x03}, Bytes(kWordRows.begin(), kWordRows.begin() + 8)})),
                    Decoder::Ffmpeg, true},
        // Colour map entries converted like pixels of their size.
        VariantCase{"Map15",
                    TargaFile({.MapType = 1, .ImageType = 1, .MapLength = 4, .EntryBits = 15, .Width = 4, .Height = 2,
                               .Depth = 8},
                              Concat({kMap15, kIndexRows})),
                    Decoder::Ffmpeg, true},
        VariantCase{"Map16",
                    TargaFile({.MapType = 1, .ImageType = 1, .MapLength = 4, .EntryBits = 16, .Width = 4, .Height = 2,
                               .Depth = 8},
                              Concat({kMap15, kIndexRows})),
                    Decoder::Pillow, true},
        VariantCase{"Map32",
                    TargaFile({.MapType = 1, .ImageType = 1, .MapLength = 4, .EntryBits = 32, .Width = 4, .Height = 2,
                               .Depth = 8, .Descriptor = 0x20},
                              Concat({kMap32, kIndexRows})),
                    Decoder::Ffmpeg, false, true},
        VariantCase{"Map32RunLength",
                    TargaFile({.MapType = 1, .ImageType = 9, .MapLength = 4, .EntryBits = 32, .Width = 4, .Height = 2,
                               .Depth = 8, .Descriptor = 0},
                              Concat({kMap32, {0x84, 3, 0x02, 2, 1, 0}})),
                    Decoder::Ffmpeg, false, true}),
    [](const testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.Name); });

TEST_F(TargaReaderTest, SizeReaderTakesTheHeaderAndReadsZeroByZeroAs320By200) {
  const Bytes file = TargaFile({.ImageType = 77, .Width = 7, .Height = 5, .Depth = 3});
  WriteFileBytes(dir_ / "S.TGA", std::string(file.begin(), file.end()));
  ASSERT_TRUE(OpenInputFile((dir_ / "S.TGA").string()));
  const PictureShape size = ReadTargaSize("S.TGA");
  CloseInputFile();
  EXPECT_EQ(size.Width, 7);
  EXPECT_EQ(size.Height, 5);

  const Bytes empty = TargaFile({.Width = 0, .Height = 0});
  WriteFileBytes(dir_ / "Z.TGA", std::string(empty.begin(), empty.end()));
  ASSERT_TRUE(OpenInputFile((dir_ / "Z.TGA").string()));
  const PictureShape defaultSize = ReadTargaSize("Z.TGA");
  CloseInputFile();
  EXPECT_EQ(defaultSize.Width, 320);
  EXPECT_EQ(defaultSize.Height, 200);
}

// A header of width and height 0 stands for 320 x 200; the pixels follow as usual.
TEST_F(TargaReaderTest, ZeroSizeIsRead320By200) {
  ReadBytes(TargaFile({.ImageType = 10, .Width = 0, .Height = 0}, Repeat(Concat({{0xFF}, kBlue}), 500)));
  ASSERT_EQ(buffer_.RowCount, 200u);
  EXPECT_EQ(Row(0), Repeat(kBluePixel, 320));
  EXPECT_EQ(Row(199), Repeat(kBluePixel, 320));
  EXPECT_EQ(read_.Width, 320);
  EXPECT_EQ(read_.Height, 200);
}

class TargaRejectionTest : public TargaReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(TargaRejectionTest, EndsTheRunWithTheMessage) {
  EXPECT_EXIT(ReadBytes(GetParam().File), testing::ExitedWithCode(1),
              EscapeRegex("ERROR: " + GetParam().Message + "\nAborting.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargaRejectionTest,
    testing::Values(
        RejectionCase{"UnknownType", TargaFile({.ImageType = 5}, Bytes(8, 0)), "T.TGA is a type 5 file."},
        RejectionCase{"UnknownDepth", TargaFile({.Depth = 12}, Bytes(8, 0)),
                      "T.TGA is not a Targa-32, -24, or -16 file."},
        RejectionCase{"ColourMappedDepth15", TargaFile({.ImageType = 1, .Depth = 15}, Bytes(8, 0)),
                      "T.TGA is not a Targa-32, -24, or -16 file."},
        RejectionCase{"ColourMappedDepth16", TargaFile({.ImageType = 1, .Depth = 16}, Bytes(8, 0)),
                      "T.TGA is not a Targa-32, -24, or -16 file."},
        RejectionCase{"RunLengthColourMappedDepth24", TargaFile({.ImageType = 9, .Depth = 24}, Bytes(8, 0)),
                      "T.TGA is not a Targa-32, -24, or -16 file."},
        RejectionCase{"MapEntrySize", TargaFile({.MapType = 1, .ImageType = 1, .MapLength = 1, .EntryBits = 8,
                                                 .Depth = 8}, Bytes(8, 0)),
                      "Color map entry length = 8."},
        RejectionCase{"MapEntrySizeBetweenReadOnes", TargaFile({.MapType = 1, .ImageType = 1, .MapLength = 1,
                                                                .EntryBits = 20, .Depth = 8}, Bytes(8, 0)),
                      "Color map entry length = 20."},
        RejectionCase{"ZeroHeight", TargaFile({.Width = 4, .Height = 0}, Bytes(8, 0)),
                      "T.TGA has a width or height of 0."}),
    RejectionCaseName);

// A file that ends before its last pixel ends the run and names the file,
// whether the shortfall shows from the file size before anything is
// allocated or only while the packets are read.
INSTANTIATE_TEST_SUITE_P(
    Truncated, TargaRejectionTest,
    testing::Values(
        // Bottom-up: the bottom row is whole, the next holds one pixel and a stray byte.
        RejectionCase{"Uncompressed",
                      TargaFile({.Width = 3, .Height = 3, .Descriptor = 0}, Concat({Repeat(kRed, 3), kBlue, {0x11}})),
                      "T.TGA ends early: File truncated?"},
        // Long enough for one packet per 128 pixels; a literal packet is cut inside its second pixel.
        RejectionCase{"RunLengthLiteral",
                      TargaFile({.ImageType = 10, .Width = 3, .Height = 3},
                                Concat({{0x82}, kRed, {0x02}, kBlue, {1, 2}})),
                      "T.TGA ends early: File truncated?"},
        // A run packet whose pixel is missing.
        RejectionCase{"RunLengthRun",
                      TargaFile({.ImageType = 10, .Width = 2, .Height = 2}, Concat({{0x01}, kRed, kBlue, {0x85, 1}})),
                      "T.TGA ends early: File truncated?"},
        // The packets end exactly at a row end, two rows short.
        RejectionCase{"RunLengthAtRowEnd",
                      TargaFile({.ImageType = 11, .Width = 2, .Height = 4, .Depth = 8}, {0x81, 7, 0x81, 8}),
                      "T.TGA ends early: File truncated?"},
        // A 100 x 100 header with a single pixel of data.
        RejectionCase{"RunLengthLongPicture", TargaFile({.ImageType = 10, .Width = 100, .Height = 100},
                                                        Concat({{0x00}, kBlue})),
                      "T.TGA ends early: File truncated?"},
        // About 1 KB behind headers that claim 32767 x 32767 pixels.
        RejectionCase{"HugeUncompressed", TargaFile({.Width = 32767, .Height = 32767}, Bytes(1000, 0)),
                      "T.TGA ends early: File truncated?"},
        RejectionCase{"HugeRunLength", TargaFile({.ImageType = 10, .Width = 32767, .Height = 32767},
                                                 Repeat(Concat({{0xFF}, kRed}), 250)),
                      "T.TGA ends early: File truncated?"},
        // The ID field and the colour map count against the file size too.
        RejectionCase{"InsideTheIdField", TargaFile({.IdLength = 200}, Bytes(100, 0)),
                      "T.TGA ends early: File truncated?"},
        RejectionCase{"InsideTheColourMap", TargaFile({.MapType = 1, .ImageType = 1, .MapLength = 256,
                                                       .EntryBits = 32, .Depth = 8}, Bytes(1000, 0)),
                      "T.TGA ends early: File truncated?"}),
    RejectionCaseName);

TEST_F(TargaReaderTest, HugeHeaderEndsWithTheMemoryReport) {
  SetAvailableMemoryForTest(1000000);
  // 65535 x 65535 at 4 bytes: the byte count needs more than 32 bits. The
  // file holds them all (as a sparse file), so the allocation is what fails.
  const Bytes header = TargaFile({.Width = 65535, .Height = 65535, .Depth = 32});
  WriteFileBytes(dir_ / "T.TGA", std::string(header.begin(), header.end()));
  fs::resize_file(dir_ / "T.TGA", header.size() + uint64_t{65535} * 65535 * 4);
  EXPECT_EXIT(ReadTargaFile(dir_ / "T.TGA", buffer_, read_, palette_), testing::ExitedWithCode(1),
              EscapeRegex("\nError: Not enough memory for picture buffer.\n"
                          "  (17179607040 bytes required, only 1000000 available.)\n"));
}

TEST_F(TargaReaderTest, HeaderCutShortReportsTruncation) {
  EXPECT_EXIT(ReadBytes(Bytes(10, 0)), testing::ExitedWithCode(1), EscapeRegex(" ends early: File truncated?"));
}

// A whole run on a picture that ends inside its pixels: exit code 1, the
// message on standard error, and an ANIM.FLC from before stays as it was,
// both when the palette pass meets the picture first and when the flic is
// already being written (fixed palette, the cut picture second).
TEST(TargaTruncatedRunTest, EndsTheRunAndKeepsTheEarlierOutput) {
  TempDir directory;
  const std::string whole = ReadFileBytes(kPictureDir / "tga_t2_24_bu.tga");
  WriteFileBytes(directory / "a1.tga", whole);
  WriteFileBytes(directory / "a2.tga", whole.substr(0, 1000));
  const std::string earlier = "an animation from an earlier run";
  WriteFileBytes(directory / "ANIM.FLC", earlier);

  struct Run {
    std::vector<std::string> Arguments;
    std::vector<std::string> Transcript;  // after the banner
  };
  const Run runs[] = {
      {{"a2.tga"}, {"Creating palette...", " (1 of 1) Reading a2.tga, 0%"}},
      {{"a?.tga", "/332"},
       {"Creating ANIM.FLC...", " (1 of 2) Reading a1.tga, 100%", "          Mapping, 100%",
        "Warning: This frame will be stored uncompressed.", " (2 of 2) Reading a2.tga, 0%"}},
  };
  for (const Run& run : runs) {
    const ProgramResult result = RunProgram(QOR_BINARY, run.Arguments, directory.Path());
    EXPECT_EQ(result.ExitCode, 1) << run.Arguments[0];
    EXPECT_EQ(result.Err, "\nERROR: a2.tga ends early: File truncated?\nAborting.\n");
    std::vector<std::string> lines = Lines(result.Out);
    ASSERT_GT(lines.size(), 2u);
    lines.erase(lines.begin(), lines.begin() + 2);  // the banner
    EXPECT_EQ(lines, run.Transcript);
    EXPECT_EQ(ReadFileBytes(directory / "ANIM.FLC"), earlier);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ANIM.FLC", "a1.tga", "a2.tga"})) << "no temporary file is left";
  }
}

// The smallest Targa files in use: ImageMagick's 1 x 1 pictures, 21 bytes
// raw and 22 bytes run-length coded, are whole pictures and load.
TEST(TargaProgramTest, OnePixelFilesOfImageMagickAreRead) {
  const std::pair<const char*, uintmax_t> files[] = {{"None", 21}, {"RLE", 22}};
  for (const auto& [compression, bytes] : files) {
    SCOPED_TRACE(compression);
    TempDir directory;
    const ProgramResult made = RunProgram("/usr/bin/convert", {"-size", "1x1", "xc:#204080", "-compress", compression,
                                                               "X.TGA"},
                                          directory.Path());
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    ASSERT_EQ(fs::file_size(directory / "X.TGA"), bytes);
    const ProgramResult run = RunProgram(QOR_BINARY, {"X.TGA", "/FN", "/B32", "/Q"}, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadRgbaWithPillow(directory / "X.PNG").Rgba, std::string("\x20\x40\x80\xFF"));
  }
}

}  // namespace
