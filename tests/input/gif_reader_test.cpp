#include "input/gif_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/gif_test_files.h"
#include "input/reader_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPictureDir = fs::path(TEST_DATA_DIR) / "pictures";

using Bytes = GifBytes;

std::string AsString(const Bytes& bytes) { return GifString(bytes); }
Bytes Concat(std::initializer_list<Bytes> parts) { return GifConcat(parts); }
Bytes PackCodes(uint8_t minimumCodeSize, const std::vector<uint16_t>& codes) {
  return PackGifCodes(minimumCodeSize, codes);
}
Bytes ImageData(uint8_t minimumCodeSize, const Bytes& packed) { return GifImageData(minimumCodeSize, packed); }
Bytes Header(uint16_t width, uint16_t height, uint8_t sizeField = 3, std::string_view signature = "GIF87a") {
  return GifHeader(width, height, sizeField, signature);
}
Bytes ImageDescriptor(uint16_t width, uint16_t height, uint8_t flags = 0, uint16_t left = 0, uint16_t top = 0) {
  return GifImageDescriptor(width, height, flags, left, top);
}
std::vector<uint16_t> Literal(const std::vector<uint8_t>& pixels) { return LiteralGifCodes(pixels); }

constexpr uint16_t kClear = kGifClear;
constexpr uint16_t kEnd = kGifEnd;

class GifReaderTest : public ReaderTest {
 protected:
  GifReaderTest() : ReaderTest(ReadGif, "T.GIF") {}

  PictureShape ReadSize(const fs::path& path) {
    EXPECT_TRUE(OpenInputFile(path.string())) << path;
    const PictureShape shape = ReadGifSize(path.filename().string(), palette_);
    CloseInputFile();
    return shape;
  }
};

// Every GIF fixture with a reference, against Pillow's reading of it.
class GifFixtureTest : public GifReaderTest, public testing::WithParamInterface<const char*> {};

TEST_P(GifFixtureTest, MatchesReference) {
  const std::string name = GetParam();
  const PillowReading expected = ReadRgbaWithPillow(kPictureDir / (name + ".ref.png"));
  ReadFile(kPictureDir / (name + ".gif"));
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
  EXPECT_EQ(std::to_string(read_.Width) + " " + std::to_string(read_.Height), expected.Size);
  EXPECT_EQ(buffer_.BytesPerRow, static_cast<uint32_t>(read_.Width));
  EXPECT_TRUE(PictureRgba(buffer_, kLayoutIndexed, palette_) == expected.Rgba)
      << name << ": pixels differ from the reference";

  const PictureShape size = ReadSize(kPictureDir / (name + ".gif"));
  EXPECT_EQ(size.Width, read_.Width);
  EXPECT_EQ(size.Height, read_.Height);
  EXPECT_TRUE(size.ColourMapped);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GifFixtureTest,
    testing::Values("gif87a_7x5", "gif87a_33x17_256", "gif_interlaced_33x17", "gif_interlaced_nb_7x5",
                    "gif_localtable", "gif_prefix128"),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(GifReaderTest, NoColourTableKeepsThePaletteAndGivesTheIndices) {
  for (uint32_t i = 0; i < 256; ++i) palette_[i] = {static_cast<uint8_t>(i), 1, 2, 3};
  const auto before = palette_;
  ReadFile(kPictureDir / "gif_noglobal.gif");
  EXPECT_EQ(palette_, before);
  // Pillow reads the index picture as grey levels: one byte per pixel, the index.
  const PillowReading indices = ReadRgbaWithPillow(kPictureDir / "gif_noglobal.idx.png");
  ASSERT_EQ(indices.Size, "7 5");
  std::string expected;
  for (size_t i = 0; i < indices.Rgba.size(); i += 4) expected += indices.Rgba[i];
  EXPECT_EQ(AsString(Bytes(buffer_.Block, buffer_.Block + 35)), expected);
}

// Decoded row k of a picture of k+1 colours: which picture row it lands in.
struct InterlaceCase {
  uint16_t Height;
  std::vector<uint32_t> Rows;  // the picture row of each stored row
};

void PrintTo(const InterlaceCase& c, std::ostream* os) { *os << c.Height << " rows"; }

class GifInterlaceTest : public GifReaderTest, public testing::WithParamInterface<InterlaceCase> {};

TEST_P(GifInterlaceTest, StoredRowsGoToThePassRows) {
  const InterlaceCase& c = GetParam();
  std::vector<uint8_t> pixels;
  for (uint8_t k = 0; k < c.Height; ++k) pixels.insert(pixels.end(), {k, k});
  ReadBytes(GifFile(2, c.Height, Literal(pixels), 0x40));
  for (uint8_t k = 0; k < c.Height; ++k) EXPECT_EQ(Row(c.Rows[k]), (Bytes{k, k})) << "stored row " << int{k};
}

INSTANTIATE_TEST_SUITE_P(Heights, GifInterlaceTest,
                         testing::Values(InterlaceCase{3, {0, 2, 1}},
                                         InterlaceCase{10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}),
                         [](const testing::TestParamInfo<InterlaceCase>& info) {
                           return "Rows" + std::to_string(info.param.Height);
                         });

// Hand-built streams that Pillow decodes too: the two readings agree.
struct StreamCase {
  const char* Name;
  Bytes File;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.Name; }

class GifStreamTest : public GifReaderTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(GifStreamTest, MatchesPillow) {
  WriteFileBytes(dir_ / "T.GIF", AsString(GetParam().File));
  const PillowReading expected = ReadRgbaWithPillow(dir_ / "T.GIF");
  ReadFile(dir_ / "T.GIF");
  EXPECT_EQ(std::to_string(read_.Width) + " " + std::to_string(read_.Height), expected.Size);
  EXPECT_TRUE(PictureRgba(buffer_, kLayoutIndexed, palette_) == expected.Rgba) << GetParam().Name;
}

// 4091 pixels fill the table of a 2-bit stream; then code 6 (the first two
// pixels) and a single pixel follow, 12 bits wide, with no clear code.
Bytes FullTableFile() {
  std::vector<uint16_t> codes = {4};
  for (uint32_t i = 0; i < 4091; ++i) codes.push_back(static_cast<uint16_t>(i * 7 % 4));
  codes.insert(codes.end(), {6, 2, 5});
  return Concat({Header(4094, 1, 1), ImageDescriptor(4094, 1), ImageData(2, PackCodes(2, codes)), {0x3B}});
}

// Strings of growing length: codes that name entries, and one that is
// defined by its own use.
Bytes StringsFile() {
  const std::vector<uint16_t> codes = {kClear, 1, 2, 18, 19, 21, 3, 23, 4, 5, 6, kEnd};
  return GifFile(5, 3, codes);
}

// Disposal 1, a delay of 10, and a transparent index whose flag is off.
const Bytes kGraphicControl = {0x21, 0xF9, 4, 0x04, 10, 0, 3, 0};

INSTANTIATE_TEST_SUITE_P(
    Streams, GifStreamTest,
    testing::Values(
        StreamCase{"FullTableKeepsTwelveBitCodes", FullTableFile()},
        StreamCase{"Strings", StringsFile()},
        StreamCase{"GraphicControl89a",
                   Concat({Header(3, 2, 3, "GIF89a"), kGraphicControl, ImageDescriptor(3, 2),
                           ImageData(4, PackCodes(4, Literal({1, 2, 3, 4, 5, 6}))), {0x3B}})},
        StreamCase{"LongerThanOneSubBlock",
                   Concat({Header(400, 1), ImageDescriptor(400, 1),
                           ImageData(4, PackCodes(4, Literal(std::vector<uint8_t>(400, 9)))), {0x3B}})}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.Name); });

TEST_F(GifReaderTest, GraphicControlExtensionChangesNothing) {
  const std::vector<uint16_t> codes = Literal({1, 2, 3, 4, 5, 6});
  ReadBytes(GifFile(3, 2, codes));
  const Bytes plain(buffer_.Block, buffer_.Block + 6);
  FreePicture(buffer_);
  Bytes withControl = GifFile(3, 2, codes, 0, kGraphicControl);
  withControl[4] = '9';
  ReadBytes(withControl);
  EXPECT_EQ(Bytes(buffer_.Block, buffer_.Block + 6), plain);
  EXPECT_EQ(plain, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(GifReaderTest, ExtensionsBeforeTheImageArePassedOver) {
  // A plain-text block with two data sub-blocks, a comment, and an
  // application block whose sub-blocks hold bytes that look like blocks.
  const Bytes blocks = {0x21, 0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 'h', 'i', 1, '!', 0,
                        0x21, 0xFE, 3, 'a', 'b', 'c', 0,
                        0x21, 0xFF, 11, 'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P',
                        3, '<', 0x2C, 0x21, 2, 0x3B, 0xFF, 0};
  ReadBytes(GifFile(2, 1, Literal({7, 8}), 0, blocks));
  EXPECT_EQ(Row(0), (Bytes{7, 8}));
}

TEST_F(GifReaderTest, LocalTableIsThePaletteAndSetsTheRootMask) {
  // The global table has 2 entries (root mask 1); the local one 4 (root mask 3),
  // so pixel code 3 is a pixel and not a string.
  Bytes file = Header(2, 1, 0);
  file = Concat({file, ImageDescriptor(2, 1, 0x81), {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120},
                 ImageData(2, PackCodes(2, {4, 3, 2, 5})), {0x3B}});
  ReadBytes(file);
  EXPECT_EQ(Row(0), (Bytes{3, 2}));
  EXPECT_EQ(palette_[3], (std::array<uint8_t, 4>{120, 110, 100, 255}));
}

TEST_F(GifReaderTest, DataThatEndsEarlyLeavesTheRestAtIndexZero) {
  // The end code after two of six pixels, and a stream without an end code.
  ReadBytes(GifFile(3, 2, {kClear, 5, 6, kEnd, 7}));
  EXPECT_EQ(Row(0), (Bytes{5, 6, 0}));
  EXPECT_EQ(Row(1), (Bytes{0, 0, 0}));
  FreePicture(buffer_);
  ReadBytes(GifFile(3, 2, {kClear, 5, 6, 7, 8}));
  EXPECT_EQ(Row(1), (Bytes{8, 0, 0}));
}

TEST_F(GifReaderTest, DensestStreamOfALargePictureLoads) {
  // One colour coded as tightly as LZW allows: every code after the first is
  // the next free one, one pixel longer than the last. About 4 KB for 4
  // million pixels must not look too short for the picture.
  std::vector<uint16_t> codes = {kClear, 5};
  uint64_t pixels = 1;
  for (uint16_t code = kEnd + 1; pixels < 4000u * 1000u; ++code) {
    codes.push_back(code);
    pixels += code - kEnd + 1u;
  }
  codes.push_back(kEnd);
  ReadBytes(GifFile(4000, 1000, codes));
  EXPECT_EQ(Row(999)[3999], 5);
  EXPECT_EQ(Row(0)[0], 5);
}

TEST_F(GifReaderTest, SizeReaderStopsAtTheImageDescriptor) {
  // Nothing after the descriptor: the size reader does not miss it. The
  // image reaches below the screen, which grows to take it in.
  const Bytes file = Concat({Header(640, 10), ImageDescriptor(33, 17)});
  WriteFileBytes(dir_ / "T.GIF", AsString(file));
  const PictureShape shape = ReadSize(dir_ / "T.GIF");
  EXPECT_EQ(shape.Width, 640);
  EXPECT_EQ(shape.Height, 17);
  EXPECT_EQ(palette_[2], (std::array<uint8_t, 4>{2, 223, 32, 255}));
}

TEST_F(GifReaderTest, UnrecognizedExtensionIsReportedAndPassedOver) {
  testing::internal::CaptureStdout();
  // Two sub-blocks, then the terminator.
  ReadBytes(GifFile(2, 1, Literal({7, 8}), 0, {0x21, 0x42, 2, 1, 2, 3, 0x2C, 0x3B, 0x21, 0}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "unrecognized extension block\n");
  EXPECT_EQ(Row(0), (Bytes{7, 8}));
  // The size query writes nothing.
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadSize(dir_ / "T.GIF").Width, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(GifReaderTest, UnrecognizedBlockEndsTheRunWithThreeLines) {
  EXPECT_EXIT(ReadBytes(Concat({Header(2, 1), {0x41}})), testing::ExitedWithCode(1),
              "^tbyte=65\nchr\\(tbyte\\)=A\nunrecognized block\n$");
}

class GifRejectionTest : public GifReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(GifRejectionTest, EndsTheRunWithTheMessage) {
  EXPECT_EXIT(ReadBytes(GetParam().File), testing::ExitedWithCode(1),
              EscapeRegex("\nERROR: " + GetParam().Message + "\nAborting.\n"));
}

Bytes PrefixedBy(size_t count, const Bytes& file) { return Concat({Bytes(count, 0), file}); }

Bytes WholeFile() { return GifFile(3, 2, Literal({1, 2, 3, 4, 5, 6})); }

Bytes CutTo(const Bytes& file, size_t count) { return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(count)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, GifRejectionTest,
    testing::Values(
        RejectionCase{"NotGif", Bytes(200, 'x'), "This is not a GIF87a file."},
        RejectionCase{"OtherVersion", Concat({Header(1, 1, 3, "GIF88a"), Bytes(200, 0)}),
                      "This is not a GIF87a file."},
        RejectionCase{"SignatureAtOffset64", PrefixedBy(64, WholeFile()), "This is not a GIF87a file."},
        RejectionCase{"TrailerFirst", Concat({Header(2, 2), {0x3B}}), "GIF file has no image block."},
        RejectionCase{"ZeroWidth", GifFile(0, 2, {kEnd}), "T.GIF has a width or height of 0."},
        // Refused before a canvas of 16 GB is made for one pixel.
        RejectionCase{"ScreenBeyondTheLargestSide",
                      Concat({Header(65535, 65535), ImageDescriptor(1, 1), LiteralGifData({1}), {0x3B}}),
                      "T.GIF is 65535 x 65535 pixels; pictures can be at most 32767 x 32767."},
        RejectionCase{"ImageFarBeyondTheScreen",
                      Concat({Header(2, 2), ImageDescriptor(1, 1, 0, 40000, 0), LiteralGifData({1}), {0x3B}}),
                      "T.GIF is 40001 x 2 pixels; pictures can be at most 32767 x 32767."},
        RejectionCase{"MinimumCodeSize12",
                      Concat({Header(2, 1), ImageDescriptor(2, 1), {12, 2, 0, 16, 0, 0x3B}}),
                      "T.GIF has an LZW minimum code size of 12 (at most 11)."},
        RejectionCase{"CodeAboveNextFree", GifFile(4, 1, {kClear, 1, 20, 2}),
                      "T.GIF holds LZW code 20 above the next free code 18."},
        RejectionCase{"CodeAfterClearAboveNextFree", GifFile(4, 1, {kClear, 30, 2}),
                      "T.GIF holds LZW code 30 above the next free code 18."},
        // Code 18 first defines itself as its own prefix; its next use loops.
        RejectionCase{"StringLongerThanTheStack", GifFile(100, 1, {kClear, 18, 18, 18, kEnd}),
                      "T.GIF holds an LZW string longer than 4096 pixels."},
        // 900 million pixels from a dozen bytes of codes, refused before
        // the picture is allocated.
        RejectionCase{"DataFarTooShortForTheSize", GifFile(30000, 30000, Literal({1, 2, 3})),
                      "T.GIF ends early: File truncated?"},
        RejectionCase{"CutInTheColourTable", CutTo(WholeFile(), 30), "T.GIF ends early: File truncated?"},
        RejectionCase{"CutInAnExtension", Concat({Header(2, 2), {0x21, 0xFE, 10, 'a'}}),
                      "T.GIF ends early: File truncated?"},
        RejectionCase{"CutInTheImageData", CutTo(WholeFile(), WholeFile().size() - 4),
                      "T.GIF ends early: File truncated?"}),
    RejectionCaseName);

// A looping block, then one image: a picture like any other.
TEST_F(GifReaderTest, ApplicationExtensionIsPassedOver) {
  ReadFile(kPictureDir / "gif_appext.gif");
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
  const PillowReading expected = ReadRgbaWithPillow(kPictureDir / "gif_appext.gif");
  EXPECT_EQ(std::to_string(read_.Width) + " " + std::to_string(read_.Height), expected.Size);
  EXPECT_TRUE(PictureRgba(buffer_, kLayoutIndexed, palette_) == expected.Rgba);
}

// Pixels as blue, green, red, alpha: an index of the header's table, or -1
// for transparent.
Bytes Bgra(std::initializer_list<int> indices) {
  Bytes pixels;
  for (const int index : indices) {
    const Bytes colour = index < 0 ? Bytes(4, 0) : GifHeaderColour(static_cast<uint8_t>(index));
    pixels.insert(pixels.end(), colour.begin(), colour.end());
  }
  return pixels;
}

// The logical screen is the picture: the image lies at its place, and the
// screen around it is transparent.
TEST_F(GifReaderTest, PartialImageLiesOnATransparentScreen) {
  const Bytes file = Concat({Header(6, 4), ImageDescriptor(3, 2, 0, 2, 1), LiteralGifData({1, 2, 3, 4, 5, 6}), {0x3B}});
  ReadBytes(file);
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  ASSERT_EQ(read_.Width, 6);
  ASSERT_EQ(read_.Height, 4);
  EXPECT_EQ(Row(0), Bgra({-1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(Row(1), Bgra({-1, -1, 1, 2, 3, -1}));
  EXPECT_EQ(Row(2), Bgra({-1, -1, 4, 5, 6, -1}));
  EXPECT_EQ(Row(3), Bgra({-1, -1, -1, -1, -1, -1}));
  EXPECT_TRUE(read_.MayBeTransparent);
  const PictureShape size = ReadSize(dir_ / "T.GIF");
  EXPECT_EQ(size.Width, 6);
  EXPECT_EQ(size.Height, 4);
}

// Pixels of the transparent index, and only they, have alpha 0.
TEST_F(GifReaderTest, TransparentIndexGivesAlphaZero) {
  ReadBytes(Concat({Header(3, 2, 3, "GIF89a"), GifControl(1, 0, 3), ImageDescriptor(3, 2),
                    LiteralGifData({1, 3, 2, 3, 3, 4}), {0x3B}}));
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  EXPECT_EQ(Row(0), Bgra({1, -1, 2}));
  EXPECT_EQ(Row(1), Bgra({-1, -1, 4}));
  EXPECT_TRUE(read_.MayBeTransparent);
  const PillowReading pillow = ReadRgbaWithPillow(dir_ / "T.GIF");
  EXPECT_EQ(GifRgbaDifference(PictureRgba(buffer_, kLayoutBgra, palette_), pillow.Rgba, 3), "");

  // The fixtures with a transparent index.
  for (const char* name : {"gif89a_gce_pillow.gif", "gif89a_gce_comment.gif"}) {
    FreePicture(buffer_);
    ReadFile(kPictureDir / name);
    EXPECT_EQ(read_.Layout, kLayoutBgra);
    const PillowReading fixture = ReadRgbaWithPillow(kPictureDir / name);
    EXPECT_EQ(std::to_string(read_.Width) + " " + std::to_string(read_.Height), fixture.Size);
    EXPECT_EQ(GifRgbaDifference(PictureRgba(buffer_, kLayoutBgra, palette_), fixture.Rgba, read_.Width), "") << name;
  }
}

// An image that reaches beyond a smaller screen grows the picture to take
// it in, as Pillow shows such files.
TEST_F(GifReaderTest, ScreenSmallerThanTheFirstImageGrows) {
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ReadBytes(Concat({Header(3, 2), ImageDescriptor(4, 3, 0, 1, 1), LiteralGifData(pixels), {0x3B}}));
  const PillowReading pillow = ReadRgbaWithPillow(dir_ / "T.GIF");
  EXPECT_EQ(std::to_string(read_.Width) + " " + std::to_string(read_.Height), pillow.Size);
  EXPECT_EQ(pillow.Size, "5 4");
  EXPECT_EQ(Row(0), Bgra({-1, -1, -1, -1, -1}));
  EXPECT_EQ(Row(1), Bgra({-1, 1, 2, 3, 4}));
  EXPECT_EQ(Row(3), Bgra({-1, 9, 10, 11, 12}));
  const PictureShape size = ReadSize(dir_ / "T.GIF");
  EXPECT_EQ(size.Width, 5);
  EXPECT_EQ(size.Height, 4);
}

// With a second image the file is an animation: its first frame has alpha
// like every frame, opaque where the first image covers the screen.
TEST_F(GifReaderTest, SecondImageMakesTheFirstFrameTrueColour) {
  ReadBytes(Concat({Header(2, 1), ImageDescriptor(2, 1), LiteralGifData({1, 2}), ImageDescriptor(1, 1, 0, 1, 0),
                    LiteralGifData({3}), {0x3B}}));
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  EXPECT_EQ(Row(0), Bgra({1, 2}));
  EXPECT_FALSE(read_.MayBeTransparent);
}

TEST_F(GifReaderTest, TooLittleMemoryForTheDecoderEndsTheRun) {
  SetAvailableMemoryForTest(13610);
  EXPECT_EXIT(ReadBytes(WholeFile()), testing::ExitedWithCode(1),
              "ERROR: Unable to allocate memory to read GIF file.\nAborting.\n");
}

// The whole program: a GIF written as a 24-bit Targa, read back by Pillow.
TEST(GifProgramTest, WrittenAsTargaMatchesTheReference) {
  for (const char* name : {"gif87a_7x5", "gif87a_33x17_256", "gif_interlaced_33x17", "gif_interlaced_nb_7x5",
                           "gif_localtable", "gif_prefix128", "gif_appext"}) {
    TempDir directory;
    WriteFileBytes(directory / "X.GIF", ReadFileBytes(kPictureDir / (std::string(name) + ".gif")));
    const ProgramResult result = RunProgram(QOR_BINARY, {"X.GIF", "/FT", "/B24"}, directory.Path());
    ASSERT_EQ(result.ExitCode, 0) << name << result.Err;
    EXPECT_EQ(result.Err, "");
    std::vector<std::string> lines = Lines(MaskElapsed(result.Out));
    ASSERT_GT(lines.size(), 2u);
    lines.erase(lines.begin(), lines.begin() + 2);  // the banner
    EXPECT_EQ(lines, (std::vector<std::string>{" (1 of 1) Reading X.GIF, 100%", "          Saving X.TGA, 100%",
                                               " (Time: # seconds.)Total time: # seconds."}))
        << name;
    const PillowReading written = ReadRgbaWithPillow(directory / "X.TGA");
    const fs::path reference = kPictureDir / (std::string(name) + ".ref.png");
    const PillowReading expected =
        ReadRgbaWithPillow(fs::exists(reference) ? reference : kPictureDir / (std::string(name) + ".gif"));
    EXPECT_EQ(written.Size, expected.Size) << name;
    EXPECT_TRUE(written.Rgba == expected.Rgba) << name << ": pixels differ from the reference";
  }
}

TEST(GifProgramTest, RejectionEndsTheRunWithExitCode1) {
  TempDir directory;
  WriteFileBytes(directory / "X.GIF", "GIF86a" + std::string(200, '\0'));
  const ProgramResult result = RunProgram(QOR_BINARY, {"X.GIF", "/FT", "/B24"}, directory.Path());
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Err, "\nERROR: This is not a GIF87a file.\nAborting.\n");
}

}  // namespace
