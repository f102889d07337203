#include "input/jpeg_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/input_buffer.h"
#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/reader_test_support.h"
#include "support/jpeg_kinds.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string JpegFile(const std::string& name) { return ReadFileBytes(JpegKindsDirectory() / (name + ".jpg")); }

// The largest difference of one channel between two pictures of the same
// size; -1 when the sizes differ.
int LargestDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return -1;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i)
    largest = std::max(largest, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  return largest;
}

// The file with the frame header's height and width (after the SOFn marker
// `marker`) replaced.
std::string WithSize(std::string file, uint8_t marker, uint32_t width, uint32_t height) {
  const size_t frame = file.find(std::string{'\xFF', static_cast<char>(marker)});
  file[frame + 5] = static_cast<char>(height >> 8);
  file[frame + 6] = static_cast<char>(height);
  file[frame + 7] = static_cast<char>(width >> 8);
  file[frame + 8] = static_cast<char>(width);
  return file;
}

constexpr uint8_t kBaselineFrame = 0xC0;
constexpr uint8_t kProgressiveFrame = 0xC2;

class JpegReaderTest : public ReaderTest {
 protected:
  // The reader has no palette to fill.
  JpegReaderTest()
      : ReaderTest([](const std::string& name, PictureBuffer& buffer, InputColours&) { return ReadJpeg(name, buffer); },
                   "T.JPG") {}

  PictureShape ReadSize(const fs::path& path) {
    EXPECT_TRUE(OpenInputFile(path.string()));
    const PictureShape shape = ReadJpegSize(path.filename().string());
    CloseInputFile();
    return shape;
  }
};

// Baseline and progressive, grey, colour, CMYK and YCCK, and every Exif
// orientation in both byte orders: Pillow's pixels (turned as
// ImageOps.exif_transpose turns them), within 1 per channel, and the size
// reader gives the size as shown. The decoder is the same library, so the
// pixels are expected equal; the 1 leaves room for another build of it.
TEST_F(JpegReaderTest, EveryKindMatchesPillow) {
  ASSERT_EQ(JpegKinds().size(), 24u);
  for (const JpegKind& kind : JpegKinds()) {
    SCOPED_TRACE(kind.Name);
    const fs::path path = JpegKindsDirectory() / (kind.Name + ".jpg");
    ReadFile(path);
    EXPECT_EQ(read_.Layout, kLayoutBgra);
    EXPECT_EQ(read_.Width, kind.Width);
    EXPECT_EQ(read_.Height, kind.Height);
    EXPECT_EQ(buffer_.BytesPerRow, static_cast<uint32_t>(kind.Width) * 4);
    const int difference = LargestDifference(PictureRgba(buffer_, read_.Layout), kind.Rgba);
    EXPECT_GE(difference, 0) << "sizes differ";
    EXPECT_LE(difference, 1);
    EXPECT_FALSE(read_.MayBeTransparent);
    FreePicture(buffer_);

    const PictureShape size = ReadSize(path);
    EXPECT_EQ(size.Width, kind.Width);
    EXPECT_EQ(size.Height, kind.Height);
  }
}

TEST_F(JpegReaderTest, BrokenFilesEndTheRunWithTheLibrarysReason) {
  // Little memory, so the limits are small and quick to reach.
  SetAvailableMemoryForTest(uint64_t{80} << 20);
  const std::string baseline = JpegFile("baseline");
  const std::string progressive = JpegFile("progressive");
  const RejectionCase cases[] = {
      {"not JPEG", {0x89, 'P', 'N', 'G', 0, 0, 0, 0},
       "T.JPG is not a readable JPEG file: Not a JPEG file: starts with 0x89 0x50."},
      {"cut baseline", std::vector<uint8_t>(baseline.begin(), baseline.begin() + baseline.size() / 2),
       "T.JPG is not a readable JPEG file: Premature end of JPEG file."},
      {"cut progressive", std::vector<uint8_t>(progressive.begin(), progressive.end() - 40),
       "T.JPG is not a readable JPEG file: Premature end of JPEG file."},
      {"no end marker", std::vector<uint8_t>(baseline.begin(), baseline.end() - 2),
       "T.JPG is not a readable JPEG file: Premature end of JPEG file."},
      {"width 0", [&] {
         const std::string file = WithSize(baseline, kBaselineFrame, 0, 21);
         return std::vector<uint8_t>(file.begin(), file.end());
       }(),
       "T.JPG is not a readable JPEG file: Empty JPEG image (DNL not supported)."},
      {"too wide", [&] {
         const std::string file = WithSize(baseline, kBaselineFrame, 40000, 21);
         return std::vector<uint8_t>(file.begin(), file.end());
       }(),
       "T.JPG is 40000 x 21 pixels; pictures can be at most 32767 x 32767."},
      // The picture fits; every scan's coefficients, kept until the last,
      // do not.
      {"progressive beyond the memory", [&] {
         const std::string file = WithSize(progressive, kProgressiveFrame, 4000, 4000);
         return std::vector<uint8_t>(file.begin(), file.end());
       }(),
       "T.JPG needs more memory than is available."},
  };
  for (const RejectionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRejected(c);
  }
}

TEST_F(JpegReaderTest, PictureLargerThanTheMemoryGetsTheMemoryReport) {
  SetAvailableMemoryForTest(uint64_t{64} << 20);
  const std::string file = WithSize(JpegFile("baseline"), kBaselineFrame, 10000, 10000);
  EXPECT_EXIT(ReadBytes(std::vector<uint8_t>(file.begin(), file.end())), testing::ExitedWithCode(1),
              "Not enough memory for picture buffer");
}

// The whole program: a turned picture and a CMYK one written as 32-bit PNG
// files, which Pillow reads back as its own decoding of the JPEG.
TEST(JpegProgramTest, PicturesWrittenAsPngMatchPillow) {
  for (const char* name : {"exif6_mm", "cmyk_progressive"}) {
    SCOPED_TRACE(name);
    const JpegKind& kind = JpegKindNamed(name);
    TempDir directory;
    fs::copy_file(JpegKindsDirectory() / (kind.Name + ".jpg"), directory / "X.JPG");
    const ProgramResult result = RunProgram(QOR_BINARY, {"X.JPG", "/FN", "/B32"}, directory.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    std::vector<std::string> lines = Lines(MaskElapsed(result.Out));
    ASSERT_GT(lines.size(), 2u);
    lines.erase(lines.begin(), lines.begin() + 2);  // the banner
    EXPECT_EQ(lines, (std::vector<std::string>{" (1 of 1) Reading X.JPG, 100%", "          Saving X.PNG, 100%",
                                               " (Time: # seconds.)Total time: # seconds."}));
    const PillowReading written = ReadRgbaWithPillow(directory / "X.PNG");
    EXPECT_EQ(written.Size, std::to_string(kind.Width) + " " + std::to_string(kind.Height));
    EXPECT_LE(LargestDifference(written.Rgba, kind.Rgba), 1);
    EXPECT_GE(LargestDifference(written.Rgba, kind.Rgba), 0);
  }
}

// A broken JPEG after a good one: the good one's frame stays written, the
// run ends with the library's reason and exit code 1. Only a file of no
// bytes is empty; a short one is read and found cut short.
TEST(JpegProgramTest, BrokenFileEndsTheRunAfterEarlierFrames) {
  const std::string baseline = JpegFile("baseline");
  struct Case {
    const char* Name;
    std::string File;
    std::string Message;
  };
  const Case cases[] = {
      {"not JPEG", std::string(300, 'x'), "B.JPG is not a readable JPEG file: Not a JPEG file: starts with 0x78 0x78."},
      {"cut", baseline.substr(0, baseline.size() / 2), "B.JPG is not a readable JPEG file: Premature end of JPEG file."},
      {"start mark only", "\xFF\xD8", "B.JPG is not a readable JPEG file: Premature end of JPEG file."},
      {"empty", "", "B.JPG is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir directory;
    fs::copy_file(JpegKindsDirectory() / "baseline.jpg", directory / "A.JPG");
    WriteFileBytes(directory / "B.JPG", c.File);
    const ProgramResult result = RunProgram(QOR_BINARY, {"A.JPG", "B.JPG", "/FT", "/OOUT"}, directory.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, "\nERROR: " + c.Message + "\nAborting.\n");
    EXPECT_TRUE(fs::exists(directory / "OUT00000.TGA"));
    EXPECT_FALSE(fs::exists(directory / "OUT00001.TGA"));
  }
}

// A ".jpeg" member of a ZIP archive is picked by the default member masks
// and read like a plain file.
TEST(JpegProgramTest, ArchiveMemberIsRead) {
  const JpegKind& kind = JpegKindNamed("progressive");
  TempDir directory;
  const std::string zip = "import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.write(sys.argv[2], 'photo.jpeg')\n";
  const ProgramResult zipped = RunProgram(
      PYTHON_BINARY, {"-c", zip, (directory / "PICS.ZIP").string(), (JpegKindsDirectory() / "progressive.jpg").string()});
  ASSERT_EQ(zipped.ExitCode, 0) << zipped.Err;
  const ProgramResult result = RunProgram(QOR_BINARY, {"PICS.ZIP", "/FN", "/B32", "/OOUT"}, directory.Path());
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const PillowReading written = ReadRgbaWithPillow(directory / "OUT.PNG");
  EXPECT_EQ(written.Size, std::to_string(kind.Width) + " " + std::to_string(kind.Height));
  EXPECT_LE(LargestDifference(written.Rgba, kind.Rgba), 1);
}

}  // namespace
