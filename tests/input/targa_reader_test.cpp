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
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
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
// InputPalette, 4-byte pixels from blue, green, red, alpha.
RgbaPicture ToRgba(const PictureBuffer& buffer, int16_t layout) {
  RgbaPicture picture;
  const uint32_t pixelBytes = layout == kLayoutIndexed ? 1 : 4;
  picture.Width = buffer.BytesPerRow / pixelBytes;
  picture.Height = buffer.RowCount;
  for (uint32_t y = 0; y < buffer.RowCount; ++y) {
    for (uint32_t x = 0; x < picture.Width; ++x) {
      const uint8_t* bgra = layout == kLayoutIndexed ? InputPalette[buffer.Rows[y][x]].data()
                                                     : buffer.Rows[y] + 4 * x;
      picture.Pixels.insert(picture.Pixels.end(), {bgra[2], bgra[1], bgra[0], bgra[3]});
    }
  }
  return picture;
}

void ReadTargaFile(const fs::path& path, PictureBuffer& buffer, int16_t& layout) {
  ASSERT_TRUE(OpenInputFile(path.string())) << path;
  ReadTarga(path.filename().string(), buffer, layout);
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
    ReadTargaFile(dir_ / "T.TGA", buffer_, layout_);
  }
  Bytes Row(uint32_t y) const {
    return Bytes(buffer_.Rows[y], buffer_.Rows[y] + buffer_.BytesPerRow);
  }

  TempDir dir_;
  PictureBuffer buffer_;
  int16_t layout_ = 0;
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
  OpaquePicture = true;
  ReadTargaFile(kPictureDir / (name + ".tga"), buffer_, layout_);

  const bool colourMapped = name.starts_with("tga_t1_") || name.starts_with("tga_t9_");
  EXPECT_EQ(layout_, colourMapped ? kLayoutIndexed : kLayoutBgra);
  EXPECT_EQ(PictureIsColourMapped, colourMapped);
  EXPECT_EQ(OpaquePicture, name.find("_32_") == std::string::npos);
  EXPECT_EQ(LastPictureWidth, static_cast<int32_t>(expected.Width));
  EXPECT_EQ(LastPictureHeight, static_cast<int32_t>(expected.Height));
  const RgbaPicture actual = ToRgba(buffer_, layout_);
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
  InputPalette[2] = {9, 9, 9, 9};
  // Bottom-up, 3 wide: a run of 4 crosses into the top row, then a literal pair.
  ReadBytes(TargaFile({.MapType = 1, .ImageType = 9, .MapLength = 2, .EntryBits = 24, .Width = 3,
                       .Height = 2, .Depth = 8, .Descriptor = 0},
                      Concat({{10, 20, 30, 40, 50, 60}, {0x83, 1}, {0x01, 0, 1}})));
  EXPECT_EQ(layout_, kLayoutIndexed);
  EXPECT_TRUE(PictureIsColourMapped);
  EXPECT_EQ(Row(1), (Bytes{1, 1, 1}));
  EXPECT_EQ(Row(0), (Bytes{1, 0, 1}));
  EXPECT_EQ(InputPalette[0], (std::array<uint8_t, 4>{10, 20, 30, 255}));
  EXPECT_EQ(InputPalette[1], (std::array<uint8_t, 4>{40, 50, 60, 255}));
  EXPECT_EQ(InputPalette[2], (std::array<uint8_t, 4>{9, 9, 9, 9}));
}

TEST_F(TargaReaderTest, MapEntriesPast255AreConsumedAndIgnored) {
  InputPalette.fill({7, 7, 7, 7});
  Bytes map;
  for (uint8_t i = 0; i < 10; ++i) map.insert(map.end(), {i, i, i});
  ReadBytes(TargaFile({.MapType = 1, .ImageType = 1, .FirstIndex = 250, .MapLength = 10, .EntryBits = 24,
                       .Width = 2, .Depth = 8},
                      Concat({map, {251, 255}})));
  EXPECT_EQ(Row(0), (Bytes{251, 255}));
  EXPECT_EQ(InputPalette[249], (std::array<uint8_t, 4>{7, 7, 7, 7}));
  EXPECT_EQ(InputPalette[250], (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(InputPalette[255], (std::array<uint8_t, 4>{5, 5, 5, 255}));
}

TEST_F(TargaReaderTest, MapLongerThanOneBlockIsReadAcrossRefills) {
  // An ID field and a map of 22000 entries put the pixels past the first block.
  Bytes map;
  for (uint32_t i = 0; i < 22000; ++i) map.insert(map.end(), {uint8_t(i), uint8_t(i >> 8), 1});
  ReadBytes(TargaFile({.IdLength = 200, .MapType = 1, .ImageType = 1, .MapLength = 22000, .EntryBits = 24,
                       .Width = 3, .Depth = 8},
                      Concat({Bytes(200, 0xEE), map, {3, 2, 1}})));
  EXPECT_EQ(Row(0), (Bytes{3, 2, 1}));
  EXPECT_EQ(InputPalette[255], (std::array<uint8_t, 4>{255, 0, 1, 255}));
}

struct TruncationCase {
  const char* Name;
  Bytes File;
  std::vector<Bytes> Rows;  // expected buffer rows, top first
};

class TargaTruncationTest : public TargaReaderTest, public testing::WithParamInterface<TruncationCase> {};

// A file that ends early leaves zero wherever no whole pixel was read.
TEST_P(TargaTruncationTest, LeavesZeroPastTheLastByte) {
  ReadBytes(GetParam().File);
  for (uint32_t y = 0; y < buffer_.RowCount; ++y) EXPECT_EQ(Row(y), GetParam().Rows[y]) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargaTruncationTest,
    testing::Values(
        // Bottom-up: the bottom row is whole, the next holds one pixel and a stray byte.
        TruncationCase{"Uncompressed",
                       TargaFile({.Width = 3, .Height = 3, .Descriptor = 0},
                                 Concat({Repeat(kRed, 3), kBlue, {0x11}})),
                       {Repeat(kNoPixel, 3), Concat({kBluePixel, kNoPixel, kNoPixel}), Repeat(kRedPixel, 3)}},
        // A literal packet cut inside its second pixel.
        TruncationCase{"RunLengthLiteral",
                       TargaFile({.ImageType = 10, .Width = 3, .Height = 3},
                                 Concat({{0x82}, kRed, {0x02}, kBlue, {1, 2}})),
                       {Repeat(kRedPixel, 3), Concat({kBluePixel, kNoPixel, kNoPixel}), Repeat(kNoPixel, 3)}},
        // A run packet whose pixel is missing.
        TruncationCase{"RunLengthRun",
                       TargaFile({.ImageType = 10, .Width = 2, .Height = 2}, Concat({{0x01}, kRed, kBlue, {0x85, 1}})),
                       {Concat({kRedPixel, kBluePixel}), Repeat(kNoPixel, 2)}},
        // A 100 x 100 header with a single pixel of data.
        TruncationCase{"RunLengthLongPicture",
                       TargaFile({.ImageType = 10, .Width = 100, .Height = 100}, Concat({{0x00}, kBlue})),
                       [] {
                         std::vector<Bytes> rows(100, Repeat(kNoPixel, 100));
                         std::copy(kBluePixel.begin(), kBluePixel.end(), rows[0].begin());
                         return rows;
                       }()}),
    [](const testing::TestParamInfo<TruncationCase>& info) { return std::string(info.param.Name); });

TEST_F(TargaReaderTest, SizeReaderTakesTheHeaderAndReadsZeroByZeroAs320By200) {
  const Bytes file = TargaFile({.ImageType = 77, .Width = 7, .Height = 5, .Depth = 3});
  WriteFileBytes(dir_ / "S.TGA", std::string(file.begin(), file.end()));
  ASSERT_TRUE(OpenInputFile((dir_ / "S.TGA").string()));
  ReadTargaSize("S.TGA");
  CloseInputFile();
  EXPECT_EQ(LastPictureWidth, 7);
  EXPECT_EQ(LastPictureHeight, 5);

  const Bytes empty = TargaFile({.Width = 0, .Height = 0});
  WriteFileBytes(dir_ / "Z.TGA", std::string(empty.begin(), empty.end()));
  ASSERT_TRUE(OpenInputFile((dir_ / "Z.TGA").string()));
  ReadTargaSize("Z.TGA");
  CloseInputFile();
  EXPECT_EQ(LastPictureWidth, 320);
  EXPECT_EQ(LastPictureHeight, 200);
}

// A header of width and height 0 stands for 320 x 200; the pixels follow as usual.
TEST_F(TargaReaderTest, ZeroSizeIsRead320By200) {
  ReadBytes(TargaFile({.ImageType = 10, .Width = 0, .Height = 0}, Repeat(Concat({{0xFF}, kBlue}), 500)));
  ASSERT_EQ(buffer_.RowCount, 200u);
  EXPECT_EQ(Row(0), Repeat(kBluePixel, 320));
  EXPECT_EQ(Row(199), Repeat(kBluePixel, 320));
  EXPECT_EQ(LastPictureWidth, 320);
  EXPECT_EQ(LastPictureHeight, 200);
}

std::string EscapeRegex(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

struct RejectionCase {
  const char* Name;
  Bytes File;
  std::string Message;  // between "ERROR: " and "Aborting."
};

class TargaRejectionTest : public TargaReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(TargaRejectionTest, EndsTheRunWithTheMessage) {
  EXPECT_EXIT(ReadBytes(GetParam().File), testing::ExitedWithCode(1),
              EscapeRegex("ERROR: " + GetParam().Message + "\nAborting.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargaRejectionTest,
    testing::Values(
        RejectionCase{"UnknownType", TargaFile({.ImageType = 5}, Bytes(8, 0)), "T.TGA is a type 5 file."},
        RejectionCase{"UnknownDepth", TargaFile({.Depth = 15}, Bytes(8, 0)),
                      "T.TGA is not a Targa-32, -24, or -16 file."},
        RejectionCase{"ColourMappedDepth16", TargaFile({.ImageType = 1, .Depth = 16}, Bytes(8, 0)),
                      "T.TGA is not a Targa-32, -24, or -16 file."},
        RejectionCase{"RunLengthColourMappedDepth24", TargaFile({.ImageType = 9, .Depth = 24}, Bytes(8, 0)),
                      "T.TGA is not a Targa-32, -24, or -16 file."},
        RejectionCase{"MapEntrySize", TargaFile({.MapType = 1, .ImageType = 1, .MapLength = 1, .EntryBits = 16,
                                                 .Depth = 8}, Bytes(8, 0)),
                      "Color map entry length = 16."},
        RejectionCase{"ZeroHeight", TargaFile({.Width = 4, .Height = 0}, Bytes(8, 0)),
                      "T.TGA has a width or height of 0."}),
    [](const testing::TestParamInfo<RejectionCase>& info) { return std::string(info.param.Name); });

TEST_F(TargaReaderTest, HugeHeaderEndsWithTheMemoryReport) {
  SetAvailableMemoryForTest(1000000);
  // 65535 x 65535 at 4 bytes: the byte count needs more than 32 bits.
  EXPECT_EXIT(ReadBytes(TargaFile({.Width = 65535, .Height = 65535, .Depth = 32}, Bytes(8, 0))),
              testing::ExitedWithCode(1),
              EscapeRegex("\nError: Not enough memory for picture buffer.\n"
                          "  (17179607040 bytes required, only 1000000 available.)\n"));
}

TEST_F(TargaReaderTest, HeaderCutShortReportsTruncation) {
  EXPECT_EXIT(ReadBytes(Bytes(10, 0)), testing::ExitedWithCode(1), EscapeRegex("ERROR: File truncated?"));
}

}  // namespace
