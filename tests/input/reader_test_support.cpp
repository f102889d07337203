/*
 * Runs a picture reader in-process on a file and leaves the result in the fixture's members for
 * the test to inspect. Hand-built bytes first become a scratch file, so they take the same open,
 * read and close path as real pictures. The read block must be started before a read and is
 * released after the test. A separate check runs the whole program and compares its Targa output
 * with a reference through Pillow.
 */
#include "input/reader_test_support.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "support/pillow.h"

std::string PictureRgba(const PictureBuffer& buffer, PixelLayoutCode layout, const InputColours& palette) {
  std::string rgba;
  const uint32_t pixelBytes = layout == kLayoutIndexed ? 1 : 4;
  for (uint32_t y = 0; y < buffer.RowCount; ++y) {
    // The width comes from the row's byte count, so 12 bytes are 3 four-byte pixels or 12 indices.
    for (uint32_t x = 0; x < buffer.BytesPerRow / pixelBytes; ++x) {
      const uint8_t* bgra = layout == kLayoutIndexed ? palette[buffer.Rows[y][x]].data() : buffer.Rows[y] + 4 * x;
      // Stored order is blue, green, red, alpha: 10, 20, 30, 255 is appended as 30, 20, 10, 255.
      rgba.append({static_cast<char>(bgra[2]), static_cast<char>(bgra[1]), static_cast<char>(bgra[0]),
                   static_cast<char>(bgra[3])});
    }
  }
  return rgba;
}

std::string EscapeRegex(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

ReaderTest::ReaderTest(PictureReader reader, std::string scratchName)
    : reader_(reader), scratchName_(std::move(scratchName)) {}

void ReaderTest::SetUp() {
  JobSettings.Quiet = true;
  StartInputBuffer();
}

void ReaderTest::TearDown() {
  // Rows stay null when the read happened only in a death test's child process.
  if (buffer_.Rows != nullptr) FreePicture(buffer_);
  ReleaseInputBuffer();
  SetAvailableMemoryForTest(std::nullopt);
}

void ReaderTest::ReadFile(const std::filesystem::path& path) {
  // A failed open leaves only this function; the calling test goes on with the old read_.
  ASSERT_TRUE(OpenInputFile(path.string())) << path;
  read_ = reader_(path.filename().string(), buffer_, palette_);
  CloseInputFile();
}

void ReaderTest::ReadBytes(const std::vector<uint8_t>& file) {
  WriteFileBytes(dir_ / scratchName_, std::string(file.begin(), file.end()));
  ReadFile(dir_ / scratchName_);
}

void ReaderTest::ExpectRejected(const RejectionCase& c) {
  // The read runs in a child process, so its exit leaves this fixture's members unchanged.
  EXPECT_EXIT(ReadBytes(c.File), testing::ExitedWithCode(1), EscapeRegex("ERROR: " + c.Message + "\nAborting.\n"));
}

void PrintTo(const RejectionCase& c, std::ostream* os) { *os << c.Name; }

std::string RejectionCaseName(const testing::TestParamInfo<RejectionCase>& info) { return info.param.Name; }

std::vector<uint8_t> ReaderTest::Row(uint32_t y) const {
  return std::vector<uint8_t>(buffer_.Rows[y], buffer_.Rows[y] + buffer_.BytesPerRow);
}

void ExpectStillMatchesReference(const std::string& fixture, const std::string& extension, const std::string& bits) {
  const std::filesystem::path pictures = std::filesystem::path(TEST_DATA_DIR) / "pictures";
  TempDir directory;
  const std::string input = "X." + extension;
  std::filesystem::copy_file(pictures / (fixture + "." + extension), directory / input);
  std::vector<std::string> arguments = {input, "/FT", bits};
  if (bits == "/B8") arguments.push_back("/NM");
  const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const PillowReading written = ReadRgbaWithPillow(directory / "X.TGA");
  const PillowReading expected = ReadRgbaWithPillow(pictures / (fixture + ".ref.png"));
  // Equal RGBA pixels alone would not show whether the palette survived.
  EXPECT_EQ(written.Mode, bits == "/B8" ? "P" : "RGB");
  EXPECT_EQ(written.Size, expected.Size);
  EXPECT_TRUE(written.Rgba == expected.Rgba) << fixture << ": X.TGA differs from the reference";
}
