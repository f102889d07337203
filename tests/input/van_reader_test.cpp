// Frames of VAN animations, built in the tests from the layout of the format.
#include "input/van_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds VAN files in memory, writes them to a temporary directory and checks what the reader
// makes of them. VanFile lays out a 1024-byte header with the palette in its last 768 bytes, then
// the frames, and FramePixel gives the expected pixels on both sides of a comparison. The fixture
// opens the file, reads one frame into its buffer and palette and closes the file again. Damaged
// files are read in a child process that has to exit, and the last tests run the whole program.
void PutDword(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Pixel x of row y of frame f.
uint8_t FramePixel(uint32_t f, uint32_t x, uint32_t y) { return static_cast<uint8_t>(f * 50 + x + 3 * y); }

// The header the writer makes, a palette of entry i = (i / 4, 63 - i / 4, i %
// 64), and `frames` frames of FramePixel.
Bytes VanFile(uint32_t width, uint32_t height, uint32_t frames) {
  // The palette starts at 256 and its last byte is 256 + 3 * 255 + 2 = 1023, so the pushed frame
  // pixels begin exactly at 1024.
  Bytes file(1024, 0);
  const std::string id = "VANIMPC";
  std::copy(id.begin(), id.end(), file.begin());
  PutDword(file, 8, width * height);
  PutDword(file, 12, 1024);
  PutDword(file, 16, width * height);
  PutDword(file, 20, 256);
  PutDword(file, 24, width);
  PutDword(file, 28, height);
  PutDword(file, 32, 1);
  PutDword(file, 36, 0x13);
  for (uint32_t i = 0; i < 256; ++i) {
    file[256 + 3 * i] = static_cast<uint8_t>(i / 4);
    file[257 + 3 * i] = static_cast<uint8_t>(63 - i / 4);
    file[258 + 3 * i] = static_cast<uint8_t>(i % 64);
  }
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) file.push_back(FramePixel(f, x, y));
    }
  }
  return file;
}

class VanReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    JobSettings.Quiet = true;
    StartInputBuffer();
  }
  void TearDown() override {
    // Tests that read no frame in this process, such as the size test and the rejections, leave
    // buffer_ as constructed, so the release depends on Rows.
    if (buffer_.Rows != nullptr) FreePicture(buffer_);
    ReleaseInputBuffer();
  }
  void ReadFrame(const Bytes& file, uint32_t frame) {
    WriteFileBytes(dir_ / "T.VAN", std::string(file.begin(), file.end()));
    // A failed assertion returns from ReadFrame alone; the calling test goes on with read_ and
    // buffer_ unchanged.
    ASSERT_TRUE(OpenInputFile((dir_ / "T.VAN").string()));
    read_ = ReadVanFrame("T.VAN", frame, buffer_, palette_);
    CloseInputFile();
  }

  TempDir dir_;
  PictureBuffer buffer_;
  PictureRead read_;
  InputColours palette_{};
};

TEST_F(VanReaderTest, FrameTwoOf320x200StartsAt1024Plus128000) {
  const Bytes file = VanFile(320, 200, 3);
  ReadFrame(file, 2);
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
  EXPECT_EQ(read_.Width, 320);
  EXPECT_EQ(read_.Height, 200);
  EXPECT_EQ(buffer_.Rows[0][0], file[1024 + 128000]);
  // One flag for all 64000 pixels gives a single failure instead of one per pixel.
  bool same = true;
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 320; ++x) same = same && buffer_.Rows[y][x] == FramePixel(2, x, y);
  }
  EXPECT_TRUE(same);
}

TEST_F(VanReaderTest, PaletteHasSixBitComponents) {
  // Filled with other values first, so that the entries checked below, alpha included, must come
  // from the read.
  palette_.fill({1, 2, 3, 4});
  ReadFrame(VanFile(4, 2, 1), 0);
  // Entry 255: red 63, green 0, blue 63; stored blue, green, red, alpha.
  EXPECT_EQ(palette_[255], (std::array<uint8_t, 4>{252, 0, 252, 255}));
  // Entry 5 is stored as red 5 / 4 = 1, green 63 - 1 = 62, blue 5; times 4 that is blue 20, green
  // 248, red 4.
  EXPECT_EQ(palette_[5], (std::array<uint8_t, 4>{20, 248, 4, 255}));
  // The buffer holds palette indices, not colours: 0 * 50 + 3 + 3 * 1 = 6.
  EXPECT_EQ(buffer_.Rows[1][3], FramePixel(0, 3, 1));
}

TEST_F(VanReaderTest, SizeReaderTakesTheHeader) {
  const Bytes file = VanFile(7, 5, 1);
  WriteFileBytes(dir_ / "S.VAN", std::string(file.begin(), file.end()));
  ASSERT_TRUE(OpenInputFile((dir_ / "S.VAN").string()));
  const PictureShape size = ReadVanSize("S.VAN");
  CloseInputFile();
  EXPECT_EQ(size.Width, 7);
  EXPECT_EQ(size.Height, 5);
}

struct RejectionCase {
  const char* Name;
  Bytes File;
  uint32_t Frame;
  std::string Report;  // all that goes to standard error
};

class VanRejectionTest : public VanReaderTest, public testing::WithParamInterface<RejectionCase> {};

TEST_P(VanRejectionTest, EndsTheRunWithTheMessage) {
  // EXPECT_EXIT runs the read in a child process, so the exit does not end the test program. The
  // anchors make the report the whole of standard error, and escaping keeps its "?" and "."
  // literal.
  EXPECT_EXIT(ReadFrame(GetParam().File, GetParam().Frame), testing::ExitedWithCode(1),
              "^" + EscapeRegex(GetParam().Report) + "$");
}

// Takes the file by value, so the caller's bytes keep their length.
Bytes Cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

// Changes one field and leaves the rest, so the products stored at 8 and 16 still describe the old
// size.
Bytes WithDword(Bytes file, size_t offset, uint32_t value) {
  PutDword(file, offset, value);
  return file;
}

constexpr const char* kTruncated = "ERROR: File truncated?\n";

// ShortLastFrame keeps 50 of the 100 bytes of frame 1. In FarFrame 65536 * 65536 is 2^32, which
// wraps to 0 in 32 bits and would land on frame 0, a frame that exists. The names become part of
// the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, VanRejectionTest,
    testing::Values(RejectionCase{"ShortLastFrame", Cut(VanFile(10, 10, 2), 1024 + 150), 1, kTruncated},
                    RejectionCase{"FrameBeyondTheFile", VanFile(10, 10, 2), 2, kTruncated},
                    RejectionCase{"NoFrames", VanFile(10, 10, 0), 0, kTruncated},
                    // A frame number that would wrap a 32-bit offset.
                    RejectionCase{"FarFrame", VanFile(65536, 1, 1), 65536, kTruncated},
                    RejectionCase{"HugeFrame", WithDword(VanFile(10, 10, 1), 24, 0xFFFFFFFF), 0, kTruncated},
                    RejectionCase{"ZeroWidth", WithDword(VanFile(10, 10, 1), 24, 0), 0,
                                  "\nERROR: T.VAN has a width or height of 0.\nAborting.\n"},
                    RejectionCase{"ZeroHeight", WithDword(VanFile(10, 10, 1), 28, 0), 0,
                                  "\nERROR: T.VAN has a width or height of 0.\nAborting.\n"}),
    [](const testing::TestParamInfo<RejectionCase>& info) { return std::string(info.param.Name); });

// A whole run: frames 2 and 3 of a VAN written as Targa files, read back by
// Pillow.
TEST(VanProgramTest, FramesOfARangeBecomeStills) {
  TempDir directory;
  const Bytes file = VanFile(6, 4, 3);
  WriteFileBytes(directory / "A.VAN", std::string(file.begin(), file.end()));
  const ProgramResult run = RunProgram(QOR_BINARY, {"A.VAN:2,3", "/FT", "/B24", "/OVANF"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The command line counts frames from 1, FramePixel from 0 and the stills from 0: "2,3" means
  // frames 1 and 2 here, written to VANF0000.TGA and VANF0001.TGA.
  for (uint32_t frame = 1; frame <= 2; ++frame) {
    const PillowReading written = ReadRgbaWithPillow(directory / ("VANF000" + std::to_string(frame - 1) + ".TGA"));
    EXPECT_EQ(written.Size, "6 4");
    std::string expected;
    for (uint32_t y = 0; y < 4; ++y) {
      for (uint32_t x = 0; x < 6; ++x) {
        // Entry i: red i / 4, green 63 - i / 4, blue i % 64, each times 4.
        const uint8_t i = FramePixel(frame, x, y);
        // Frame 1 at (0, 0) has i = 50, so red 4 * 12 = 48, green 4 * 51 = 204, blue 4 * 50 = 200.
        expected.append({char(4 * (i / 4)), char(4 * (63 - i / 4)), char(4 * (i % 64)), char(255)});
      }
    }
    // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes.
    EXPECT_TRUE(written.Rgba == expected) << "frame " << frame;
  }
}

TEST(VanProgramTest, ShortFrameEndsTheRun) {
  TempDir directory;
  const Bytes file = VanFile(20, 20, 2);
  // Without its last byte the second frame has 399 of its 400 bytes.
  WriteFileBytes(directory / "A.VAN", std::string(file.begin(), file.end() - 1));
  // The frame count comes from the file size, so frame 2 is named on purpose.
  const ProgramResult run = RunProgram(QOR_BINARY, {"A.VAN:2", "/FT", "/B24"}, directory.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "ERROR: File truncated?\n");
}

}  // namespace
