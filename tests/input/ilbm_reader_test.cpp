// IFF/ILBM pictures of 24 bit planes, built in the tests from the layout of
// the format; ffmpeg's decoder confirms that the built files are ILBM.
#include "input/ilbm_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/input_buffer.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

class IlbmReaderTest : public ReaderTest {
 protected:
  // The reader has no palette to fill.
  IlbmReaderTest()
      : ReaderTest([](const std::string& name, PictureBuffer& buffer, InputColours&) { return ReadIlbm(name, buffer); },
                   "T.LBM") {}
};

void PutBigEndian(Bytes& bytes, uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes Chunk(std::string_view id, const Bytes& data) {
  Bytes chunk(id.begin(), id.end());
  PutBigEndian(chunk, static_cast<uint32_t>(data.size()), 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  if (data.size() % 2 == 1) chunk.push_back(0);  // the pad byte
  return chunk;
}

// A "FORM" of type `formType` around the chunks.
Bytes FormFile(std::initializer_list<Bytes> chunks, std::string_view formType = "ILBM") {
  Bytes form(formType.begin(), formType.end());
  for (const Bytes& chunk : chunks) form.insert(form.end(), chunk.begin(), chunk.end());
  return Chunk("FORM", form);
}

struct Layout {
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t Planes = 24;
  uint8_t Masking = 0;
  uint8_t Compression = 1;
};

Bytes BitmapHeader(const Layout& layout) {
  Bytes data;
  PutBigEndian(data, layout.Width, 2);
  PutBigEndian(data, layout.Height, 2);
  PutBigEndian(data, 0, 4);  // x, y
  data.insert(data.end(), {layout.Planes, layout.Masking, layout.Compression, 0});
  PutBigEndian(data, 0, 2);           // transparent colour
  data.insert(data.end(), {10, 11});  // aspect
  PutBigEndian(data, layout.Width, 2);
  PutBigEndian(data, layout.Height, 2);
  return Chunk("BMHD", data);
}

// Pixels as red, green, blue.
struct Rgb {
  uint8_t Red, Green, Blue;
};
using Pixels = std::vector<std::vector<Rgb>>;

size_t PlaneRowBytes(uint16_t width) { return 2 * ((width + 15u) / 16u); }

// ByteRun1 as common writers make it: three equal bytes or more become a
// repeat, everything else literals of up to 128 bytes.
Bytes ByteRun1(const Bytes& row) {
  Bytes coded;
  size_t i = 0;
  while (i < row.size()) {
    size_t same = 1;
    while (i + same < row.size() && same < 128 && row[i + same] == row[i]) ++same;
    if (same >= 3) {
      coded.insert(coded.end(), {static_cast<uint8_t>(257 - same), row[i]});
      i += same;
      continue;
    }
    size_t end = i;
    while (end < row.size() && end - i < 128 &&
           !(end + 2 < row.size() && row[end] == row[end + 1] && row[end] == row[end + 2])) {
      ++end;
    }
    coded.push_back(static_cast<uint8_t>(end - i - 1));
    coded.insert(coded.end(), row.begin() + static_cast<long>(i), row.begin() + static_cast<long>(end));
    i = end;
  }
  return coded;
}

// The BODY data: per row the planes' rows, red bit 0 first; planes past the
// 24th and the mask plane hold `extra`.
Bytes Body(const Pixels& pixels, const Layout& layout, uint8_t extra = 0xA5) {
  Bytes body;
  const uint32_t planeRows = layout.Planes + (layout.Masking == 1 ? 1u : 0u);
  for (const std::vector<Rgb>& row : pixels) {
    for (uint32_t plane = 0; plane < planeRows; ++plane) {
      Bytes bits(PlaneRowBytes(layout.Width), plane < 24 ? 0 : extra);
      for (size_t x = 0; x < row.size() && plane < 24; ++x) {
        const uint8_t channel[] = {row[x].Red, row[x].Green, row[x].Blue};
        if ((channel[plane / 8] >> (plane % 8)) & 1) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      const Bytes coded = layout.Compression == 1 ? ByteRun1(bits) : bits;
      body.insert(body.end(), coded.begin(), coded.end());
    }
  }
  return body;
}

// 100 x 3: runs of one colour and a gradient that codes as literals.
Pixels Picture100x3() {
  Pixels pixels(3, std::vector<Rgb>(100));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 100; ++x) {
      pixels[y][x] = x < 40 ? Rgb{200, 20, uint8_t(90 * y)} : Rgb{uint8_t(x * 7 + y), uint8_t(x * 3), uint8_t(255 - x)};
    }
  }
  return pixels;
}

std::string Rgba(const Pixels& pixels) {
  std::string rgba;
  for (const auto& row : pixels) {
    for (const Rgb& p : row) rgba.append({char(p.Red), char(p.Green), char(p.Blue), char(255)});
  }
  return rgba;
}

std::string WithoutAlpha(const std::string& rgba) {
  std::string rgb;
  for (size_t i = 0; i < rgba.size(); ++i) {
    if (i % 4 != 3) rgb += rgba[i];
  }
  return rgb;
}

TEST_F(IlbmReaderTest, PictureMatchesItsPixelsAndFfmpegAgrees) {
  const Layout layout{.Width = 100, .Height = 3};
  // At 100 pixels a plane row holds 7 words: 14 bytes, 12.5 of them pixels.
  EXPECT_EQ(Body(Picture100x3(), {.Width = 100, .Height = 3, .Compression = 0}).size(), 3u * 24 * 14);
  // An annotation of odd length, with its pad byte, before the header and
  // between header and BODY.
  const Bytes file = FormFile({Chunk("ANNO", {'o', 'd', 'd', '!', '!'}), BitmapHeader(layout),
                               Chunk("CMAP", Bytes(9, 7)), Chunk("BODY", Body(Picture100x3(), layout))});
  ReadBytes(file);
  EXPECT_EQ(read_.Layout, kLayoutBgra);
  EXPECT_EQ(read_.Width, 100);
  EXPECT_EQ(read_.Height, 3);
  EXPECT_TRUE(PictureRgba(buffer_, read_.Layout, palette_) == Rgba(Picture100x3()));

  const ProgramResult ffmpeg = RunProgram(
      kFfmpeg, {"-v", "error", "-i", (dir_ / "T.LBM").string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  ASSERT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Err;
  EXPECT_TRUE(ffmpeg.Out == WithoutAlpha(Rgba(Picture100x3()))) << "ffmpeg reads the built file differently";
}

// Files that common writers make in other ways, all of the same picture.
struct VariantCase {
  const char* Name;
  Layout Fields;
};

class IlbmVariantTest : public IlbmReaderTest, public testing::WithParamInterface<VariantCase> {};

TEST_P(IlbmVariantTest, ReadsThePicture) {
  const Layout& layout = GetParam().Fields;
  ReadBytes(FormFile({BitmapHeader(layout), Chunk("BODY", Body(Picture100x3(), layout))}));
  EXPECT_TRUE(PictureRgba(buffer_, read_.Layout, palette_) == Rgba(Picture100x3()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IlbmVariantTest,
    testing::Values(VariantCase{"Uncompressed", {.Width = 100, .Height = 3, .Compression = 0}},
                    VariantCase{"MaskPlane", {.Width = 100, .Height = 3, .Masking = 1}},
                    VariantCase{"UncompressedMaskPlane", {.Width = 100, .Height = 3, .Masking = 1, .Compression = 0}},
                    VariantCase{"TwentySevenPlanes", {.Width = 100, .Height = 3, .Planes = 27}}),
    [](const testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.Name); });

TEST_F(IlbmReaderTest, ByteRunsStopAtThePlaneRowEnd) {
  // 8 pixels: plane rows of 2 bytes. Plane 0 takes a repeat of 5, plane 1 a
  // literal of 3; each gives 2 bytes and the rest is dropped. Code 128 is
  // passed over. The other planes are 0.
  Bytes body = {0xFC, 0x81, 0x80, 0x02, 0x40, 0x40, 0xFF};
  for (int plane = 2; plane < 24; ++plane) body.insert(body.end(), {0xFF, 0x00});
  ReadBytes(FormFile({BitmapHeader({.Width = 8, .Height = 1}), Chunk("BODY", body)}));
  // 0x81 sets red bit 0 of pixels 0 and 7; 0x40 sets bit 1 of pixel 1.
  EXPECT_EQ(Row(0), (Bytes{0, 0, 1, 255, 0, 0, 2, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                           0, 0, 0, 255, 0, 0, 1, 255}));
}

TEST_F(IlbmReaderTest, DataThatEndEarlyLeaveTheRestZero) {
  const Layout layout{.Width = 100, .Height = 3};
  const Bytes body = Body(Picture100x3(), layout);
  // The BODY claims all its rows; the file ends inside the second one.
  Bytes file = FormFile({BitmapHeader(layout), Chunk("BODY", body)});
  const size_t firstRowCoded = Body({Picture100x3()[0]}, layout).size();
  file.resize(file.size() - body.size() + firstRowCoded + 30);
  ReadBytes(file);
  EXPECT_TRUE(PictureRgba(buffer_, read_.Layout, palette_).substr(0, 400) == Rgba(Picture100x3()).substr(0, 400));
  EXPECT_EQ(Row(1), Bytes(400, 0));
  EXPECT_EQ(Row(2), Bytes(400, 0));
  FreePicture(buffer_);

  // A BODY shorter than the picture, with another chunk after it: the bytes
  // of that chunk are not taken as pixels.
  ReadBytes(FormFile({BitmapHeader(layout), Chunk("BODY", Bytes(body.begin(), body.begin() + long(firstRowCoded))),
                      Chunk("ANNO", Bytes(4000, 0x7F))}));
  EXPECT_EQ(Row(1), Bytes(400, 0));
}

TEST_F(IlbmReaderTest, SizeReaderWalksTheChunksToTheHeader) {
  const Bytes file = FormFile({Chunk("ANNO", Bytes(3001, 'x')), BitmapHeader({.Width = 640, .Height = 480})});
  WriteFileBytes(dir_ / "S.LBM", std::string(file.begin(), file.end()));
  ASSERT_TRUE(OpenInputFile((dir_ / "S.LBM").string()));
  const PictureShape size = ReadIlbmSize("S.LBM");
  CloseInputFile();
  EXPECT_EQ(size.Width, 640);
  EXPECT_EQ(size.Height, 480);
}

class IlbmRejectionTest : public IlbmReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(IlbmRejectionTest, EndsTheRunWithTheMessage) {
  ExpectRejected(GetParam());
}

constexpr const char* kInvalid = "Invalid IFF/ILBM file.";
constexpr const char* kOnly24 = "Only 24-bit IFF/ILBM files are currently supported.";

Bytes Header8x1(uint8_t planes = 24, uint8_t compression = 1) {
  return BitmapHeader({.Width = 8, .Height = 1, .Planes = planes, .Compression = compression});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IlbmRejectionTest,
    testing::Values(
        RejectionCase{"FormOfAnotherType", FormFile({Header8x1(), Chunk("BODY", Bytes(200, 0))}, "PBM "), kInvalid},
        RejectionCase{"NoForm", Chunk("LIST", Bytes(200, 0)), kInvalid},
        RejectionCase{"BodyBeforeHeader", FormFile({Chunk("BODY", Bytes(200, 0)), Header8x1()}), kInvalid},
        RejectionCase{"NoBody", FormFile({Header8x1(), Chunk("ANNO", Bytes(200, 'x'))}), kInvalid},
        // A chunk whose length reaches past the end of the file.
        RejectionCase{"ChunkPastTheEnd",
                      [] {
                        Bytes file = FormFile({Header8x1(), Chunk("ANNO", Bytes(200, 'x'))});
                        file[file.size() - 203] = 0x10;
                        return file;
                      }(),
                      kInvalid},
        RejectionCase{"CompressionTwo", FormFile({Header8x1(24, 2), Chunk("BODY", Bytes(200, 0))}), kInvalid},
        RejectionCase{"EightPlanes", FormFile({Header8x1(8), Chunk("BODY", Bytes(200, 0))}), kOnly24},
        RejectionCase{"ThirtyTwoPlanes", FormFile({Header8x1(32), Chunk("BODY", Bytes(200, 0))}), kOnly24},
        RejectionCase{"ZeroHeight", FormFile({BitmapHeader({.Width = 8}), Chunk("BODY", Bytes(200, 0))}),
                      "T.LBM has a width or height of 0."}),
    RejectionCaseName);

// ---------------------------------------------------------------------------
// A whole run: the picture written as a Targa file, read back by Pillow.

TEST(IlbmProgramTest, TargaOutputHoldsThePixels) {
  TempDir directory;
  const Layout layout{.Width = 100, .Height = 3};
  const Bytes file = FormFile({BitmapHeader(layout), Chunk("BODY", Body(Picture100x3(), layout))});
  WriteFileBytes(directory / "P.LBM", std::string(file.begin(), file.end()));
  const ProgramResult run = RunProgram(QOR_BINARY, {"P.LBM", "/FT", "/B24"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::vector<std::string> lines = Lines(MaskElapsed(run.Out));
  ASSERT_GT(lines.size(), 2u);
  lines.erase(lines.begin(), lines.begin() + 2);  // the banner
  EXPECT_EQ(lines, (std::vector<std::string>{" (1 of 1) Reading P.LBM, 100%", "          Saving P.TGA, 100%",
                                             " (Time: # seconds.)Total time: # seconds."}));
  const PillowReading written = ReadRgbaWithPillow(directory / "P.TGA");
  EXPECT_EQ(written.Size, "100 3");
  EXPECT_TRUE(written.Rgba == Rgba(Picture100x3()));
}

}  // namespace
